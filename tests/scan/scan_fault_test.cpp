#include "scan/scan_engine.h"
#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <QDir>
#include <QFile>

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
};

TEST_F(ScanFaultTest, FinishesAndReportsEveryObjectWithoutLeavingABundle)
{
    addManyEmptyFiles();
    const ScanLocations locations{dir.path(), std::nullopt};
    const QList<ScanItem> items = ScanEngine::scan(applicationsAndTools(), locations, {}, {});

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

TEST_F(ScanFaultTest, UnreadableFoldersArePassedOver)
{
    const QString locked = volume.folder(QStringLiteral("Applications/Locked"));
    volume.application(QStringLiteral("Applications/Locked/Hidden.app"), QStringLiteral("x86_64"));
    test::openForEveryone(dir.path());
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    expected.sort();
    const ScanLocations locations{dir.path(), std::nullopt};
    const bool passedOver = test::runUnprivileged([&] {
        return pathsOf(ScanEngine::scan(applicationsAndTools(), locations, {}, {})) == expected;
    });
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    EXPECT_TRUE(passedOver);
}

} // namespace
} // namespace archvane
