#include "support/cli_run.h"
#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using test::CliRun;
using test::runCli;
using test::TempDir;
using test::VolumeBuilder;

constexpr qint64 k100GiB = qint64(100) << 30;

// Grows a file to size without writing: a few kilobytes on disk that claim 100 GiB.
void makeSparse(const QString &path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(size)) << path.toStdString();
}

QMap<QString, QString> statusByName(const QByteArray &json)
{
    QMap<QString, QString> statuses;
    for (const QJsonValue &item : QJsonDocument::fromJson(json)[QStringLiteral("items")].toArray())
        statuses.insert(item[QStringLiteral("name")].toString(),
                        item[QStringLiteral("status")].toString());
    return statuses;
}

// Files that claim 100 GiB on a scanned volume, each where the scan reads a file: a property
// list counts as unreadable (a note of the command, with the Mac's path, that -q leaves out),
// an executable's header and signature are read as usual. Nothing aborts.
TEST(OversizedFilesTest, ScanAndInspectTreatHugeFilesByTheirKind)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    struct Case {
        QString grown;    // the file made 100 GiB, below the volume's root
        QString name;     // the item it belongs to, empty: no item
        QString status;   // the item's status
        bool toldOnError; // standard error names the file
    };
    const QString plistApp = volume.application(u"Applications/Plist.app"_qs, u"x86_64"_qs);
    const QString exeApp = volume.application(u"Applications/Exe.app"_qs, u"x86_64"_qs);
    volume.machO(u"usr/local/bin/tool"_qs, u"x86_64"_qs);
    volume.machO(u"usr/local/libexec/daemon"_qs, u"x86_64"_qs);
    volume.propertyList(u"Library/LaunchDaemons/daemon.plist"_qs,
                        u"<key>Program</key><string>/usr/local/libexec/daemon</string>"_qs);
    const Case cases[] = {
        // No property list: named after its folder, the executable found in Contents/MacOS.
        {u"Applications/Plist.app/Contents/Info.plist"_qs, u"Plist"_qs, u"needsRosetta"_qs, true},
        {u"Applications/Exe.app/Contents/MacOS/Exe"_qs, u"Exe"_qs, u"needsRosetta"_qs, false},
        {u"usr/local/bin/tool"_qs, u"tool"_qs, u"needsRosetta"_qs, false},
        {u"Library/LaunchDaemons/daemon.plist"_qs, QString(), QString(), true},
    };
    for (const Case &c : cases)
        makeSparse(volume.path(c.grown), k100GiB);

    const QStringList arguments{
        u"scan"_qs,     u"--root"_qs, dir.path(), u"--home"_qs, volume.folder(u"Users/anna"_qs),
        u"--format"_qs, u"json"_qs};
    const CliRun scan = runCli(arguments);
    ASSERT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    const CliRun quiet = runCli(arguments + QStringList{u"-q"_qs});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
    EXPECT_EQ(quiet.err, QString());
    const auto statuses = statusByName(scan.out);
    const CliRun inspect = runCli({u"inspect"_qs, u"--format"_qs, u"json"_qs, plistApp, exeApp});
    ASSERT_EQ(inspect.exitCode, 0) << inspect.err.toStdString();
    const auto inspected = statusByName(inspect.out);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grown.toStdString());
        const QString line = u"archvane-cli scan: /"_qs + c.grown +
                             u": nicht gelesen, larger than 8388608 bytes\n"_qs;
        EXPECT_EQ(scan.err.contains(line), c.toldOnError) << scan.err.toStdString();
        EXPECT_FALSE(scan.err.contains(dir.path())) << "only the Mac's paths";
        if (!c.name.isEmpty()) {
            EXPECT_EQ(statuses.value(c.name), c.status);
        }
    }
    EXPECT_EQ(statuses.size(), 3) << "the daemon's list is unreadable, so it starts nothing";
    EXPECT_EQ(inspected.value(u"Plist"_qs), u"needsRosetta"_qs);
    EXPECT_EQ(inspected.value(u"Exe"_qs), u"needsRosetta"_qs);
    EXPECT_TRUE(inspect.err.contains(u"archvane-cli inspect: "_qs + plistApp +
                                     u"/Contents/Info.plist: nicht gelesen, larger than"_qs))
        << inspect.err.toStdString();
}

} // namespace
} // namespace archvane
