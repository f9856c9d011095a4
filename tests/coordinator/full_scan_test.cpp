/*
 * Runs one scan of a generated sample volume through the coordinator and counts the signals it
 * causes. The volume must be complete before the coordinator is built, and the counters are
 * connected after the restore but before the scan, so they count the scan alone. A second, direct
 * run of ScanEngine over the same folders supplies the expected items for the list, the log and
 * the cache.
 */
#include "coordinator_fixture.h"
#include "persistence/scan_cache_store.h"
#include "scan/scan_engine.h"

#include <QProcess>

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;

using FullScanTest = CoordinatorTest;

// The real engine over the sample volume: every observable change is notified exactly
// once (progress at each report), and the result reaches the list, the log and the cache.
TEST_F(FullScanTest, aScanOfTheSampleVolumeNotifiesEachChangeOnce)
{
    const QString volume = home.file(u"volume"_s);
    QProcess maker;
    maker.start(u"" ARCHVANE_SOURCE_DIR "/tools/make-sample-volume"_s,
                {volume, u"--signer"_s,
                 u"" ARCHVANE_BINARY_DIR "/tools/fixture-signer/archvane-fixture-sign"_s});
    // Up to two minutes for the tool. Both checks are fatal, as nothing below means anything
    // without the volume.
    ASSERT_TRUE(maker.waitForFinished(120000));
    ASSERT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();

    ScanCoordinatorSetup setup = noArguments();
    setup.locations = {volume, volume + u"/Users/anna"_s};
    const auto coordinator = makeCoordinator(setup);
    EmissionCounter items(coordinator->results(), &ResultList::itemsChanged);
    EmissionCounter scanning(coordinator->session(), &ScanSession::isScanningChanged);
    EmissionCounter progress(coordinator->session(), &ScanSession::progressChanged);
    EmissionCounter scannedOnce(coordinator->session(), &ScanSession::hasScannedOnceChanged);
    EmissionCounter date(coordinator->session(), &ScanSession::lastScanDateChanged);
    EmissionCounter access(coordinator->session(), &ScanSession::hasFullDiskAccessChanged);
    EmissionCounter task(coordinator->session(), &ScanSession::scanTaskChanged);
    EmissionCounter keys(coordinator->results(), &ResultList::nativeCounterpartKeysChanged);
    EmissionCounter selection(coordinator->results(), &ResultList::selectionChanged);
    EmissionCounter options(coordinator->session(), &ScanSession::optionsChanged);
    EmissionCounter filters(coordinator->results(), &ResultList::statusFilterChanged);
    QList<ScanProgress> reports;
    // Keeps a copy of each progress value as it is announced. The emission that clears the
    // progress has no value and is not recorded, which matters for the count below.
    QObject::connect(&coordinator->session(), &ScanSession::progressChanged, coordinator.get(),
                     [&] {
                         if (coordinator->session().progress())
                             reports << *coordinator->session().progress();
                     });

    coordinator->scans().startScan();
    // Relies on isScanning being set by the time startScan returns; otherwise the wait would end
    // at once.
    ASSERT_TRUE(waitUntil([&] { return !coordinator->session().isScanning(); }));

    const QList<ScanItem> direct =
        ScanEngine::scan(ScanOptions(), setup.locations, {}, [](const ScanProgress &) {}).items;
    // Two empty lists would match and prove nothing.
    ASSERT_FALSE(direct.isEmpty());
    EXPECT_EQ(namesOf(coordinator->results().items()), namesOf(direct));
    EXPECT_EQ(items.count(), 1);
    // Once when scanning begins and once when it ends.
    EXPECT_EQ(scanning.count(), 2);
    EXPECT_EQ(scannedOnce.count(), 1);
    EXPECT_EQ(date.count(), 1);
    EXPECT_EQ(task.count(), 2);
    EXPECT_EQ(keys.count(), 1); // the Intel and the native Photo Lab
    // The scan leaves these four alone, so even announcing an unchanged value again would fail
    // here.
    EXPECT_EQ(access.count(), 0);
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(options.count(), 0);
    EXPECT_EQ(filters.count(), 0);
    // The start, every report of the engine, and none at the end.
    ASSERT_GE(reports.size(), 2);
    // With 5 recorded reports there must be 6 emissions, the extra one being the cleared progress.
    EXPECT_EQ(progress.count(), reports.size() + 1);
    EXPECT_EQ(reports.first().phaseText(), u"Starte Scan …");
    EXPECT_EQ(reports.last().phaseText(), u"Fertig");
    EXPECT_EQ(reports.last().completed, reports.last().total);

    // The name alone is ambiguous, as the native Photo Lab shares it; the status picks the Intel
    // one. Its native twin is why the advice is to switch rather than to look for an update.
    const auto intelPhotoLab = std::find_if(
        coordinator->results().items().begin(), coordinator->results().items().end(),
        [](const ScanItem &i) {
            return i.name == u"Photo Lab" && i.status == CompatibilityStatus::needsRosetta;
        });
    ASSERT_NE(intelPhotoLab, coordinator->results().items().end());
    EXPECT_EQ(coordinator->results().recommendation(*intelPhotoLab).urgency,
              Urgency::switchToNative);

    const QList<LogLine> lines = logLinesUntil(u"scan_completed"_s);
    // Fatal, because logLinesUntil also returns after a timeout and lines[2] needs three lines.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2].details.value(u"items"_s), QString::number(direct.size()));
    // The cache is written in the background, so loading it without this wait could find no file
    // yet.
    ScanCacheStore::waitForBackgroundSaves();
    const std::optional<CachedScanSnapshot> saved = ScanCacheStore().load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->items.size(), direct.size());
}

} // namespace
} // namespace archvane::test
