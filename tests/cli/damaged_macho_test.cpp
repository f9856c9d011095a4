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

// The universal fixture with its file cut 16 bytes into the arm64 code: the table's arm64
// entry points past the end.
QByteArray universalCutShort()
{
    QFile fixture(test::fixturePath(u"universal-x86_64-arm64"_qs));
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
    return fixture.readAll().first(0x4000 + 16);
}

QJsonArray itemsOf(const QByteArray &report)
{
    return QJsonDocument::fromJson(report)[u"items"_qs].toArray();
}

// The report's item at path (relative to the volume), or an empty object.
QJsonObject itemAt(const QJsonArray &items, const QString &path)
{
    for (const QJsonValue &item : items) {
        if (item[u"path"_qs].toString() == path)
            return item.toObject();
    }
    return {};
}

// A file that starts like Mach-O but cannot be read is named on standard error wherever the
// scan meets it, and a gate on the report then ends as incomplete: passed over, it would
// leave a report that looks complete. The report names it as the window does: in the damage
// of the item that holds it, or as an item of its own of status unknown.
TEST(DamagedMachOTest, IsNamedOnItsItemAndMakesTheGateIncompleteWhereverTheScanMeetsIt)
{
    struct Case {
        const char *place;
        QString file;          // relative to the volume
        QByteArray bytes;      // its contents
        QStringList arguments; // beside --root and --home
        const char *reason;    // what standard error says of the file
        QString item;          // the report's item that names it, relative to the volume
        const char *damage;    // how that item's damage starts
        const char *status;    // and its status
    };
    const QByteArray thinHeaderCut = QByteArray::fromHex("cffaedfe07000001"); // 8 of 32 bytes
    const QStringList folderScan{u"--path"_qs, u"/opt/lib"_qs};
    const Case cases[] = {
        {"folder scan", u"opt/lib/numfast/_core.so"_qs, universalCutShort(), folderScan,
         "extends past end of file", u"opt/lib/numfast"_qs, "_core.so: fat_arch[1] ", "native"},
        {"folder scan, header cut", u"opt/lib/numfast/_core.so"_qs, thinHeaderCut, folderScan,
         "mach_header extends past end of file", u"opt/lib/numfast"_qs, "_core.so: mach_header ",
         "native"},
        {"command-line tool",
         u"usr/local/bin/broken"_qs,
         universalCutShort(),
         {},
         "extends past end of file",
         u"usr/local/bin/broken"_qs,
         "fat_arch[1] ",
         "unknown"},
        {"main executable",
         u"Applications/Broken.app/Contents/MacOS/Broken"_qs,
         universalCutShort(),
         {},
         "extends past end of file",
         u"Applications/Broken.app"_qs,
         "Contents/MacOS/Broken: fat_arch[1] ",
         "unknown"},
        {"helper in a bundle",
         u"Applications/Broken.app/Contents/Helpers/helper"_qs,
         universalCutShort(),
         {},
         "extends past end of file",
         u"Applications/Broken.app"_qs,
         "Contents/Helpers/helper: fat_arch[1] ",
         "native"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.place);
        TempDir dir;
        VolumeBuilder volume(dir);
        volume.application(u"Applications/Broken.app"_qs, u"arm64"_qs);
        volume.machO(u"opt/lib/numfast/_native.so"_qs, u"arm64"_qs);
        volume.file(c.file, c.bytes);
        const QStringList arguments = QStringList{u"scan"_qs,
                                                  u"--root"_qs,
                                                  dir.path(),
                                                  u"--home"_qs,
                                                  volume.folder(u"Users/anna"_qs),
                                                  u"--format"_qs,
                                                  u"json"_qs} +
                                      c.arguments;
        const CliRun plain = runCli(arguments, u"en"_qs);
        const CliRun gate =
            runCli(arguments + QStringList{u"--fail-on"_qs, u"needs-attention"_qs}, u"en"_qs);
        // Named as the volume's Mac sees them, on standard error as in the report.
        const QString named =
            u"archvane-cli scan: /"_qs + c.file + u": Mach-O file cannot be read: "_qs;
        EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
        EXPECT_TRUE(plain.err.contains(named)) << plain.err.toStdString();
        EXPECT_TRUE(plain.err.contains(QString::fromUtf8(c.reason))) << plain.err.toStdString();
        EXPECT_EQ(gate.exitCode, 4) << gate.err.toStdString();
        EXPECT_EQ(itemsOf(gate.out), itemsOf(plain.out)); // the report is still written
        const QJsonObject item = itemAt(itemsOf(plain.out), u"/"_qs + c.item);
        EXPECT_TRUE(item[u"damage"_qs].toString().startsWith(QString::fromUtf8(c.damage)))
            << QJsonDocument(item).toJson().toStdString();
        EXPECT_EQ(item[u"status"_qs], QString::fromUtf8(c.status));
    }
}

} // namespace
} // namespace archvane
