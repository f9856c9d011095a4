/*
 * Checks that demo data appears when the launch arguments ask for it, and then looks like the
 * result of a finished scan. Two tests call loadDemoSeedIfRequested on a bare session and list,
 * the last goes through a coordinator. The scripted filter sequence is followed through the log,
 * since its steps leave their order and filter values there.
 */
#include "coordinator/demo_seed.h"

#include "coordinator/result_list.h"
#include "coordinator/scan_session.h"
#include "coordinator_fixture.h"
#include "platform/file_system.h"

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;
using Status = CompatibilityStatus;

using DemoSeedTest = CoordinatorTest;

TEST_F(DemoSeedTest, demoDataAndTheScriptedFilterSequence)
{
    ResultList results;
    const auto session = makeSession(results);
    loadDemoSeedIfRequested(
        {u"archvane"_s, u"UITEST_SEED_DATA"_s, u"UITEST_AUTOMATE_PROGRAM_FILTER"_s}, *session,
        results);

    ASSERT_EQ(results.items().size(), 2);
    const ScanItem &intel = results.items()[0];
    EXPECT_EQ(intel.name, u"Demo Intel App");
    EXPECT_EQ(intel.path, u"/Applications/Demo Intel App.app");
    EXPECT_EQ(intel.status, Status::needsRosetta);
    EXPECT_EQ(intel.architecture.architectures, QList<CPUArch>{CPUArch::x86_64});
    EXPECT_EQ(intel.categoryDescription, u"Produktivität"_s);
    EXPECT_EQ(intel.sizeOnDisk, 10240000);
    EXPECT_EQ(results.items()[1].bundleIdentifier, u"com.example.demo-native"_s);
    // Demo Native App, the other item, must not pass for a native version of this one.
    EXPECT_FALSE(results.hasNativeCounterpart(intel));
    EXPECT_TRUE(session->hasScannedOnce());
    EXPECT_TRUE(session->lastScanDate());
    EXPECT_FALSE(session->isScanning());
    EXPECT_EQ(results.selection(), intel.id); // the sequence keeps it visible
    // Holds before the sequence as well as after it, because its last step leaves the kind filter
    // at none.
    EXPECT_FALSE(results.kindFilter());
    // Demo items must not reach the cache, or a later start would restore them as a real scan.
    EXPECT_FALSE(fs::exists(cacheFile()));

    // Waiting for the closing event ensures that the earlier lines are on disk too.
    const QList<LogLine> lines = logLinesUntil(u"ui_test_program_filter_completed"_s);
    QStringList kinds;
    for (const LogLine &line : lines)
        kinds << line.details.value(u"kindFilter"_s);
    EXPECT_EQ(eventsOf(lines), (QStringList{u"ui_test_seed_loaded"_s, u"kind_filter_changed"_s,
                                            u"status_filter_changed"_s, u"kind_filter_changed"_s,
                                            u"ui_test_program_filter_completed"_s}));
    // Matches the events above one by one: application is set by the second, still holds at the
    // status change, and is gone from the fourth on. A line without the key would give an empty
    // string and fail.
    EXPECT_EQ(kinds,
              (QStringList{u"none"_s, u"application"_s, u"application"_s, u"none"_s, u"none"_s}));
    EXPECT_EQ(lines[0].details.value(u"items"_s), u"2");
}

// Covers no arguments at all and the filter argument alone, which must not bring in the data by
// itself.
TEST_F(DemoSeedTest, demoDataOnlyWhenAsked)
{
    const QStringList withoutSeed[] = {{}, {u"archvane"_s, u"UITEST_AUTOMATE_PROGRAM_FILTER"_s}};
    for (const QStringList &arguments : withoutSeed) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        // A fresh list and session for each case, so that one cannot hide what the other loaded.
        ResultList results;
        const auto session = makeSession(results);
        loadDemoSeedIfRequested(arguments, *session, results);
        EXPECT_TRUE(results.items().isEmpty());
        EXPECT_FALSE(session->hasScannedOnce());
    }
}

// The coordinator looks in its own launch arguments.
TEST_F(DemoSeedTest, theCoordinatorLoadsItFromItsLaunchArguments)
{
    ScanCoordinatorSetup setup;
    setup.launchArguments = {u"archvane"_s, u"UITEST_SEED_DATA"_s};
    // Returns once the restore is over, so reading the cache cannot interfere with the demo items
    // loaded next.
    const auto coordinator = makeCoordinator(std::move(setup));
    coordinator->loadUITestSeedIfRequested();
    EXPECT_EQ(namesOf(coordinator->results().items()),
              (QStringList{u"Demo Intel App"_s, u"Demo Native App"_s}));
    EXPECT_TRUE(coordinator->session().hasScannedOnce());
    // Without the filter argument no item is selected, whereas the first test expects the Intel
    // app to be.
    EXPECT_FALSE(coordinator->results().selection());
}

} // namespace
} // namespace archvane::test
