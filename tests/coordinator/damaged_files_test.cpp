#include "coordinator/result_list.h"
#include "coordinator/scan_session.h"
#include "coordinator_fixture.h"
#include "persistence/scan_cache_store.h"
#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <QFile>

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;

using DamagedFilesTest = CoordinatorTest;

// The universal fixture cut 16 bytes into its arm64 code: the table's arm64 entry points
// past the end, so the file starts like Mach-O and cannot be read.
QByteArray universalCutShort()
{
    QFile fixture(fixturePath(u"universal-x86_64-arm64"_s));
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
    return fixture.readAll().first(0x4000 + 16);
}

// What the list shows of each item's damage (the cache keeps dates in whole seconds).
QStringList damageOf(const QList<ScanItem> &items)
{
    QStringList shown;
    for (const ScanItem &item : items)
        shown << item.path + u" " + serializedName(item.kind) + u" " + serializedName(item.status) +
                     u" " + item.damage.value_or(u"-"_s);
    return shown;
}

const ScanItem *itemAt(const QList<ScanItem> &items, const QString &path)
{
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const ScanItem &item) { return item.path == path; });
    return found == items.end() ? nullptr : &*found;
}

void waitForTheScan(const ScanCoordinator &coordinator)
{
    ASSERT_TRUE(waitUntil([&] { return !coordinator.session().isScanning(); }));
}

// A file that starts like Mach-O but cannot be read is in the window's list: on its own an
// item of status unknown with the reader's reason, inside a bundle named on the bundle. It is
// counted with the unknown items, and the next start shows it again from the cache.
TEST_F(DamagedFilesTest, AreShownCountedAndKeptAcrossARestart)
{
    VolumeBuilder volume(home);
    const QByteArray damaged = universalCutShort();
    volume.application(u"volume/Applications/Fine.app"_s, u"arm64"_s);
    volume.application(u"volume/Applications/Helped.app"_s, u"arm64"_s);
    volume.file(u"volume/Applications/Helped.app/Contents/Helpers/helper"_s, damaged);
    volume.application(u"volume/Applications/Broken.app"_s, u"arm64"_s);
    volume.file(u"volume/Applications/Broken.app/Contents/MacOS/Broken"_s, damaged);
    volume.file(u"volume/Applications/Broken.app/Contents/Helpers/helper"_s, damaged);
    const QString tool = volume.file(u"volume/usr/local/bin/broken"_s, damaged);
    const QString library = volume.file(u"volume/opt/lib/numfast/_core.so"_s, damaged);
    const QString root = volume.path(u"volume"_s);
    ScanCoordinatorSetup setup = noArguments();
    setup.locations = {root, volume.folder(u"volume/Users/anna"_s)};

    QStringList shown;
    {
        const auto coordinator = makeCoordinator(setup);
        coordinator->scans().startScan();
        waitForTheScan(*coordinator);
        const QList<ScanItem> &items = coordinator->results().items();
        const ScanItem *toolItem = itemAt(items, tool);
        ASSERT_TRUE(toolItem);
        EXPECT_EQ(toolItem->name, u"broken");
        EXPECT_EQ(toolItem->kind, ItemKind::commandLineTool);
        EXPECT_EQ(toolItem->status, CompatibilityStatus::unknown);
        EXPECT_TRUE(toolItem->damage && toolItem->damage->startsWith(u"fat_arch[1] "_s))
            << toolItem->damage.value_or(u"none"_s).toStdString();

        const ScanItem *broken = itemAt(items, root + u"/Applications/Broken.app"_s);
        ASSERT_TRUE(broken);
        EXPECT_EQ(broken->status, CompatibilityStatus::unknown);
        ASSERT_TRUE(broken->damage);
        EXPECT_TRUE(broken->damage->startsWith(u"Contents/MacOS/Broken: "_s))
            << broken->damage->toStdString();
        EXPECT_TRUE(broken->damage->endsWith(u" (+1)"_s))
            << broken->damage->toStdString(); // and its helper

        const ScanItem *helped = itemAt(items, root + u"/Applications/Helped.app"_s);
        ASSERT_TRUE(helped);
        EXPECT_EQ(helped->status, CompatibilityStatus::native); // its own program runs
        ASSERT_TRUE(helped->damage);
        EXPECT_TRUE(helped->damage->startsWith(u"Contents/Helpers/helper: "_s))
            << helped->damage->toStdString();

        const ScanItem *fine = itemAt(items, root + u"/Applications/Fine.app"_s);
        ASSERT_TRUE(fine);
        EXPECT_FALSE(fine->damage);
        // Nothing inside a bundle is an item of its own.
        EXPECT_EQ(items.size(), 4);
        EXPECT_EQ(coordinator->results().urgencyCount(Urgency::unknown), 2);

        // A folder scan's damaged file is one of its packages.
        actions.chosenFolders = {root + u"/opt/lib"_s};
        coordinator->scanFolders();
        waitForTheScan(*coordinator);
        const ScanItem *libraryItem = itemAt(coordinator->results().items(), library);
        ASSERT_TRUE(libraryItem);
        EXPECT_EQ(libraryItem->kind, ItemKind::package);
        EXPECT_EQ(libraryItem->status, CompatibilityStatus::unknown);
        EXPECT_TRUE(libraryItem->damage);
        EXPECT_EQ(coordinator->results().items().size(), 5);
        EXPECT_EQ(coordinator->results().urgencyCount(Urgency::unknown), 3);
        shown = damageOf(coordinator->results().items());
    }
    ScanCacheStore::waitForBackgroundSaves();
    const auto restarted = makeCoordinator(setup);
    EXPECT_EQ(damageOf(restarted->results().items()), shown);
    EXPECT_EQ(restarted->results().urgencyCount(Urgency::unknown), 3);
}

} // namespace
} // namespace archvane::test
