#include "scan/scan_engine.h"
#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace archvane {
namespace {

using test::TempDir;
using test::VolumeBuilder;

ScanOptions applicationsAndTools() { return {true, false, true, false, false, false}; }

const ScanItem *itemNamed(const QList<ScanItem> &items, const QString &name)
{
    for (const ScanItem &item : items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

QStringList pathsOf(const QList<ScanItem> &items)
{
    QStringList paths;
    for (const ScanItem &item : items)
        paths.append(item.path);
    paths.sort();
    return paths;
}

bool makeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (static_cast<size_t>(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd); // the socket file stays, with nobody listening
    return bound;
}

// Every kind of trap a real disk holds, in one volume: odd names, special files, a link
// back to its parent, links out of a bundle, very deep and very wide bundles.
class ScanFaultTest : public ::testing::Test {
protected:
    TempDir dir;
    TempDir outside; // not on the scanned volume
    VolumeBuilder volume{dir};
    QStringList expected; // paths of every object the scan must report

    void SetUp() override
    {
        for (const char *name : {"Space Name.app", "Quote \"double\" 'single'.app",
                                 "Zeile\nUmbruch.app", "Überblick 東京 ✓.app", "Loop/Inner.app"}) {
            expected.append(
                volume.application(QStringLiteral("Applications/") + QString::fromUtf8(name),
                                   QStringLiteral("x86_64")));
        }
        volume.link(QStringLiteral("Applications/Loop/back"), QStringLiteral(".."));

        // Names that are no UTF-8: reported under a display path, read by their own bytes.
        for (const char *name : {"Bad\xff.app", "Caf\xe9.app"}) {
            const QString made = volume.application(u"Applications/tmp.app"_qs, u"x86_64"_qs);
            const QByteArray native = QFile::encodeName(dir.path()) + "/Applications/" + name;
            ASSERT_EQ(::rename(QFile::encodeName(made).constData(), native.constData()), 0);
            expected.append(QString::fromUtf8(native));
            oddlyNamed.append(native);
        }

        // An Intel-only helper at a path longer than the kernel takes whole (5,096 bytes).
        expected.append(volume.application(u"Applications/Long.app"_qs, QStringLiteral("arm64")));
        longHelper = makeLongHelper(volume.folder(u"Applications/Long.app/Contents/Resources"_qs));

        // A helper below a thousand folders: found, and the walk survives the depth.
        QString deep = QStringLiteral("Contents/Resources");
        for (int level = 0; level < 1000; ++level)
            deep += QStringLiteral("/d");
        expected.append(
            volume.application(QStringLiteral("Applications/Deep.app"), QStringLiteral("arm64")));
        volume.machO(QStringLiteral("Applications/Deep.app/") + deep + QStringLiteral("/agent"),
                     QStringLiteral("x86_64"));
        deepHelper = deep + QStringLiteral("/agent");

        // Links that lead out of a bundle, to Intel code outside the volume and back up.
        expected.append(
            volume.application(QStringLiteral("Applications/Linker.app"), QStringLiteral("arm64")));
        const QString intelOutside = outside.file(QStringLiteral("bin/intel"));
        QDir().mkpath(outside.file(QStringLiteral("bin")));
        ASSERT_TRUE(QFile::copy(test::fixturePath(QStringLiteral("x86_64")), intelOutside));
        volume.link(QStringLiteral("Applications/Linker.app/Contents/Helpers/folder"),
                    outside.file(QStringLiteral("bin")));
        volume.link(QStringLiteral("Applications/Linker.app/Contents/Helpers/file"), intelOutside);
        volume.link(QStringLiteral("Applications/Linker.app/Contents/Helpers/up"),
                    QStringLiteral("../../.."));

        // Special files where programs and tools are looked for.
        volume.fifo(QStringLiteral("Applications/Pipe"));
        expected.append(volume.machO(QStringLiteral("usr/local/bin/intel tool \"q\"\n"),
                                     QStringLiteral("x86_64")));
        // No Mach-O, so no items: a script, a FIFO, a socket and a device.
        volume.script(QString::fromUtf8("usr/local/bin/skript-ä"));
        volume.fifo(QStringLiteral("usr/local/bin/fifo"));
        ASSERT_TRUE(makeSocket(volume.path(QStringLiteral("usr/local/bin/socket"))));
        // A device that never ends: reading it whole would never finish.
        const QString zero = volume.path(QStringLiteral("usr/local/bin/zero"));
        if (::mknod(QFile::encodeName(zero).constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
            std::fprintf(stderr, "no device node (needs root): %s\n", std::strerror(errno));
    }

    void TearDown() override
    {
        // QDir removes by whole paths, which this tree is too deep for and these names
        // cannot be written in.
        QProcess::execute(u"rm"_qs, {u"-rf"_qs, dir.path() + u"/Applications"_qs});
    }

    // Fifty folders with long names below folder, then an Intel-only file: its path below
    // the bundle is 5,096 bytes long ("Contents/Resources/" included).
    static QString makeLongHelper(const QString &folder)
    {
        int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        QByteArray relative = "Contents/Resources";
        for (int level = 0; level < 50; ++level) {
            const QByteArray name(level == 0 ? 122 : 100, 'n');
            EXPECT_EQ(::mkdirat(fd, name.constData(), 0755), 0);
            const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            relative += '/' + name;
        }
        const QByteArray intel = *test::readFile(test::fixturePath(u"x86_64"_qs));
        const int file = ::openat(fd, "agent", O_WRONLY | O_CREAT, 0644);
        EXPECT_EQ(::write(file, intel.constData(), static_cast<size_t>(intel.size())),
                  intel.size());
        ::close(file);
        ::close(fd);
        relative += "/agent";
        EXPECT_EQ(relative.size(), 5096);
        return QString::fromUtf8(relative);
    }

    // 100,000 empty files in one bundle.
    void addManyEmptyFiles()
    {
        expected.append(
            volume.application(QStringLiteral("Applications/Many.app"), QStringLiteral("arm64")));
        for (int folder = 0; folder < 100; ++folder) {
            const QByteArray base = QFile::encodeName(volume.folder(
                QStringLiteral("Applications/Many.app/Contents/Resources/%1").arg(folder)));
            for (int i = 0; i < 1000; ++i) {
                const QByteArray file = base + '/' + QByteArray::number(i);
                const int fd =
                    ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                ASSERT_GE(fd, 0);
                ::close(fd);
            }
        }
    }

    QString deepHelper;
    QString longHelper;
    QByteArrayList oddlyNamed;
};

TEST_F(ScanFaultTest, FinishesAndReportsEveryObjectWithoutLeavingABundle)
{
    addManyEmptyFiles();
    const ScanLocations locations{dir.path(), std::nullopt};
    const ScanResult result = ScanEngine::scan(applicationsAndTools(), locations, {}, {});
    const QList<ScanItem> &items = result.items;
    EXPECT_EQ(result.unreadableFolders, QStringList());

    const QStringList reported = pathsOf(items);
    expected.sort();
    EXPECT_EQ(reported.join(u'\n').toStdString(), expected.join(u'\n').toStdString());

    for (const char *name :
         {"Space Name", "Quote \"double\" 'single'", "Zeile\nUmbruch", "Überblick 東京 ✓"}) {
        SCOPED_TRACE(name);
        const ScanItem *item = itemNamed(items, QString::fromUtf8(name));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->status, CompatibilityStatus::needsRosetta);
    }
    for (const QByteArray &native : oddlyNamed) {
        const QString name = QFileInfo(QString::fromUtf8(native)).completeBaseName();
        SCOPED_TRACE(name.toStdString());
        const ScanItem *item = itemNamed(items, name);
        ASSERT_TRUE(item);
        EXPECT_TRUE(name.contains(QChar::ReplacementCharacter));
        EXPECT_EQ(item->status, CompatibilityStatus::needsRosetta); // its executable was read
    }
    const ScanItem *longOne = itemNamed(items, QStringLiteral("Long"));
    ASSERT_TRUE(longOne);
    EXPECT_EQ(longOne->rosettaHelpers, QStringList{longHelper});
    const ScanItem *deep = itemNamed(items, QStringLiteral("Deep"));
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->rosettaHelpers, QStringList{deepHelper});
    const ScanItem *many = itemNamed(items, QStringLiteral("Many"));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->status, CompatibilityStatus::native);
    const ScanItem *linker = itemNamed(items, QStringLiteral("Linker"));
    ASSERT_TRUE(linker);
    EXPECT_EQ(linker->rosettaHelpers, QStringList());
    EXPECT_EQ(linker->status, CompatibilityStatus::native);
    EXPECT_EQ(
        linker->sizeOnDisk,
        QFileInfo(volume.path(QStringLiteral("Applications/Linker.app/Contents/MacOS/Linker")))
                .size() +
            QFileInfo(volume.path(QStringLiteral("Applications/Linker.app/Contents/Info.plist")))
                .size());
    const ScanItem *tool = itemNamed(items, QStringLiteral("intel tool \"q\"\n"));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->status, CompatibilityStatus::needsRosetta);
}

// Folders that are there but cannot be read are passed over, and the result names them:
// a folder below a location, a location itself, and a folder inside a bundle.
TEST_F(ScanFaultTest, UnreadableFoldersArePassedOverAndNamed)
{
    const QStringList locked{
        volume.folder(QStringLiteral("Applications/Locked")),
        volume.folder(QStringLiteral("usr/local/sbin")),
        volume.folder(QStringLiteral("Applications/Deep.app/Contents/Resources/d")),
    };
    volume.application(QStringLiteral("Applications/Locked/Hidden.app"), QStringLiteral("x86_64"));
    test::openForEveryone(dir.path());
    for (const QString &folder : locked)
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0), 0);
    expected.sort();
    const ScanLocations locations{dir.path(), std::nullopt};
    const bool named = test::runUnprivileged([&] {
        const ScanResult result = ScanEngine::scan(applicationsAndTools(), locations, {}, {});
        QStringList unreadable = result.unreadableFolders;
        unreadable.sort();
        QStringList lockedSorted = locked;
        lockedSorted.sort();
        return pathsOf(result.items) == expected && unreadable == lockedSorted;
    });
    for (const QString &folder : locked)
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_TRUE(named);
}

// Links on a scanned volume that point off it: what the scan reports comes from the
// volume or from nowhere, never from this machine's files.
TEST(ScanEscapeTest, NothingIsReadFromTheHost)
{
    TempDir dir;
    TempDir host;
    VolumeBuilder volume(dir);
    VolumeBuilder hostFiles(host);
    const QString hostList =
        hostFiles.propertyList(u"Contents/Info.plist"_qs,
                               u"<key>CFBundleName</key><string>Host App</string>"
                               "<key>CFBundleShortVersionString</key><string>6.6.6</string>"
                               "<key>SUFeedURL</key><string>https://host.invalid/feed</string>"_qs);
    hostFiles.machO(u"Contents/MacOS/Host"_qs, u"x86_64"_qs);
    hostFiles.file(u"receipt"_qs, "receipt");
    const QString tool = volume.machO(u"usr/local/libexec/tool"_qs, u"arm64"_qs);
    const QString hostDaemon = hostFiles.propertyList(
        u"daemon.plist"_qs, u"<key>Program</key><string>/usr/local/libexec/tool</string>"
                            "<key>Label</key><string>host.label</string>"_qs);
    // From the bundle's Contents folder up to the host's folder, beside the volume's.
    const QString climb =
        u"../../../../"_qs + QFileInfo(host.path()).fileName() + u"/Contents/Info.plist"_qs;

    const struct {
        const char *name; // the bundle (Applications/NAME.app) or the launch list
        std::function<void(const QString &bundle)> make;
    } cases[] = {
        {"AbsoluteList",
         [&](const QString &b) { volume.link(b + u"/Contents/Info.plist"_qs, hostList); }},
        {"ClimbingList",
         [&](const QString &b) { volume.link(b + u"/Contents/Info.plist"_qs, climb); }},
        {"LinkedContents",
         [&](const QString &b) { volume.link(b + u"/Contents"_qs, host.file(u"Contents"_qs)); }},
        {"LinkedReceipt",
         [&](const QString &b) {
             volume.machO(b + u"/Contents/MacOS/LinkedReceipt"_qs, u"arm64"_qs);
             volume.link(b + u"/Contents/_MASReceipt/receipt"_qs, host.file(u"receipt"_qs));
         }},
        {"LinkedDaemon",
         [&](const QString &) { volume.link(u"Library/LaunchDaemons/host.plist"_qs, hostDaemon); }},
    };
    for (const auto &c : cases)
        c.make(u"Applications/"_qs + QLatin1String(c.name) + u".app"_qs);
    const QList<ScanItem> items = ScanEngine::scan({}, {dir.path(), std::nullopt}, {}, {}).items;
    QStringList names;
    for (const ScanItem &item : items) {
        SCOPED_TRACE(item.name.toStdString());
        names.append(item.name);
        EXPECT_FALSE(item.version || item.sparkleFeedURL || item.bundleIdentifier);
        EXPECT_NE(item.status, CompatibilityStatus::needsRosetta); // the host's is Intel
        EXPECT_NE(item.updateSource, UpdateSource::macAppStore);
        EXPECT_NE(item.updateSource, UpdateSource::sparkle);
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{u"AbsoluteList"_qs, u"ClimbingList"_qs, u"LinkedContents"_qs,
                                  u"LinkedReceipt"_qs}));
    EXPECT_TRUE(QFileInfo::exists(tool)); // the host's list named a program that is there
}

} // namespace
} // namespace archvane
