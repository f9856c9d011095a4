#include "coordinator/result_list.h"
#include "coordinator/scan_session.h"
#include "coordinator_fixture.h"
#include "persistence/scan_cache_store.h"
#include "support/qt_printers.h"
#include "support/volume_builder.h"

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;

using FolderScanTest = CoordinatorTest;

QStringList pathsOf(const QList<ScanItem> &items)
{
    QStringList paths;
    for (const ScanItem &item : items)
        paths << item.path;
    paths.sort();
    return paths;
}

// A folder scan of a folder the volume scan already listed shows each object once: the
// bundles the scan found stay its items, and the cache keeps the same list as the window.
TEST_F(FolderScanTest, listsAnObjectTheScanFoundOnlyOnce)
{
    VolumeBuilder volume(home);
    volume.application(u"volume/Applications/Intel.app"_s, u"x86_64"_s);
    volume.application(u"volume/Applications/Fine.app"_s, u"arm64"_s);
    volume.machO(u"volume/opt/lib/numfast/_core.so"_s, u"x86_64"_s);
    const QString root = volume.path(u"volume"_s);
    ScanCoordinatorSetup setup = noArguments();
    setup.locations = {root, volume.folder(u"volume/Users/anna"_s)};
    const auto coordinator = makeCoordinator(setup);
    const ResultList &results = coordinator->results();
    const auto scan = [&](const QStringList &folders) {
        actions.chosenFolders = folders;
        if (folders.isEmpty())
            coordinator->scans().startScan();
        else
            coordinator->scanFolders();
        return waitUntil([&] { return !coordinator->session().isScanning(); });
    };

    ASSERT_TRUE(scan({}));
    const QStringList scanned = pathsOf(results.items());
    ASSERT_EQ(scanned.size(), 2);
    const int needingRosetta = results.needsAttentionCount();
    const QString intel = root + u"/Applications/Intel.app"_s;
    ASSERT_TRUE(scanned.contains(intel));

    ASSERT_TRUE(scan({root + u"/Applications"_s}));
    EXPECT_EQ(pathsOf(results.items()), scanned);
    EXPECT_EQ(results.needsAttentionCount(), needingRosetta);
    const auto kept = std::find_if(results.items().begin(), results.items().end(),
                                   [&](const ScanItem &item) { return item.path == intel; });
    ASSERT_NE(kept, results.items().end());
    EXPECT_NE(kept->kind, ItemKind::package); // the scan's item, not the folder scan's

    // Packages the scan did not list are still added beside its items.
    ASSERT_TRUE(scan({root + u"/Applications"_s, root + u"/opt/lib"_s}));
    QStringList withLibrary = scanned;
    withLibrary << root + u"/opt/lib/numfast"_s; // the package is the folder of its code
    withLibrary.sort();
    EXPECT_EQ(pathsOf(results.items()), withLibrary);
    ScanCacheStore::waitForBackgroundSaves();
    EXPECT_EQ(pathsOf(ScanCacheStore().load()->items), pathsOf(results.items()));
}

} // namespace
} // namespace archvane::test
