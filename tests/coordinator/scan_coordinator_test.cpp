#include "coordinator_fixture.h"
#include "persistence/scan_cache_store.h"
#include "platform/file_system.h"

#include <QFile>
#include <QThread>

#include <atomic>
#include <latch>
#include <thread>

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;
using Status = CompatibilityStatus;

const QDateTime kScannedAt = QDateTime(QDate(2026, 1, 5), QTime(10, 15, 30), Qt::UTC);

ScanOptions nonDefaultOptions()
{
    ScanOptions options;
    options.includeSystemApps = true;
    options.includeAudioPlugins = false;
    return options;
}

// A scan that blocks until released (or stopped) and then returns its list.
struct ControlledScan {
    std::shared_ptr<std::latch> release = std::make_shared<std::latch>(1);
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> sawStop = std::make_shared<std::atomic<bool>>(false);
    QList<ScanItem> result;
    QList<ScanProgress> reports;

    ScanFunction function() const
    {
        return [*this](const ScanOptions &, const ScanLocations &, std::stop_token stop,
                       const ScanProgressCallback &progress) {
            ++*calls;
            for (const ScanProgress &report : reports)
                progress(report);
            while (!release->try_wait() && !stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            *sawStop = stop.stop_requested();
            if (*sawStop)
                progress({QStringLiteral("late"), 1, 1});
            return result;
        };
    }
};

ScanCoordinatorSetup withScan(const ControlledScan &scan)
{
    ScanCoordinatorSetup setup;
    setup.launchArguments = {};
    setup.scan = scan.function();
    return setup;
}

TEST_F(CoordinatorTest, startsEmptyWithoutCacheAndLogsInit)
{
    const auto coordinator = makeCoordinator();
    EXPECT_TRUE(coordinator->items().isEmpty());
    EXPECT_FALSE(coordinator->hasScannedOnce());
    EXPECT_FALSE(coordinator->lastScanDate());
    EXPECT_FALSE(coordinator->isScanning());
    EXPECT_FALSE(coordinator->progress());
    EXPECT_EQ(coordinator->options(), ScanOptions());
    EXPECT_EQ(coordinator->statusFilter(), StatusFilter::all);
    // Full Disk Access exists only on macOS; elsewhere no banner may appear.
    EXPECT_TRUE(coordinator->hasFullDiskAccess());

    const QList<LogLine> lines = logLines(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].event, u"coordinator_init");
    const QMap<QString, QString> expected{{u"event"_s, u"coordinator_init"_s},
                                          {u"items"_s, u"0"_s},
                                          {u"filtered"_s, u"0"_s},
                                          {u"statusFilter"_s, u"all"_s},
                                          {u"kindFilter"_s, u"none"_s},
                                          {u"vendorFilter"_s, u"none"_s},
                                          {u"isScanning"_s, u"false"_s}};
    EXPECT_EQ(lines[0].details, expected);
}

TEST_F(CoordinatorTest, restoresTheCachedScan)
{
    const QList<ScanItem> cached{makeItem(u"Alpha"_s, Status::native),
                                 makeItem(u"Beta"_s, Status::needsRosetta),
                                 makeItem(u"Gamma"_s, Status::unknown)};
    ScanCacheStore().save(cached, nonDefaultOptions(), kScannedAt);

    const auto coordinator = makeCoordinator();
    EXPECT_EQ(coordinator->items(), cached);
    EXPECT_EQ(coordinator->options(), nonDefaultOptions());
    EXPECT_TRUE(coordinator->hasScannedOnce());
    EXPECT_EQ(coordinator->lastScanDate(), kScannedAt);
    const QList<LogLine> lines = logLines(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].event, u"coordinator_init");
    EXPECT_EQ(lines[0].details.value(u"items"_s), u"3");
    EXPECT_EQ(lines[0].details.value(u"filtered"_s), u"3");
}

TEST_F(CoordinatorTest, ignoresAnUnusableCacheFile)
{
    ScanCacheStore().save({makeItem(u"Alpha"_s, Status::native)}, nonDefaultOptions(), kScannedAt);
    const QByteArray valid = *test::readFile(cacheFile());
    ASSERT_TRUE(valid.contains("\"schemaVersion\":1"));
    QByteArray otherSchema = valid;
    otherSchema.replace("\"schemaVersion\":1", "\"schemaVersion\":2");
    QByteArray withoutPath = valid;
    withoutPath.replace("\"path\":", "\"elsewhere\":");

    const struct {
        const char *label;
        QByteArray contents;
    } cases[] = {{"other schema version", otherSchema},
                 {"truncated", valid.left(valid.size() / 2)},
                 {"item without path", withoutPath},
                 {"not JSON", "scan"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(fs::writePlain(cacheFile(), c.contents));
        const auto coordinator = makeCoordinator();
        EXPECT_TRUE(coordinator->items().isEmpty());
        EXPECT_FALSE(coordinator->hasScannedOnce());
        EXPECT_FALSE(coordinator->lastScanDate());
        EXPECT_EQ(coordinator->options(), ScanOptions());
    }
}

TEST_F(CoordinatorTest, aSecondStartWhileScanningIsIgnored)
{
    ControlledScan scan;
    scan.result = {makeItem(u"Scanned"_s, Status::native), makeItem(u"Other"_s, Status::native)};
    const auto coordinator = makeCoordinator(withScan(scan));
    coordinator->setItems({makeItem(u"Before"_s, Status::native)});
    coordinator->setSelection(coordinator->items().first().id);

    coordinator->startScan();
    EXPECT_TRUE(coordinator->isScanning());
    ASSERT_TRUE(coordinator->progress());
    EXPECT_EQ(coordinator->progress()->phase, u"Starte Scan …");
    EXPECT_EQ(coordinator->progress()->total, 0);
    EXPECT_FALSE(coordinator->selection());
    EXPECT_TRUE(coordinator->scanTask());
    coordinator->startScan();

    scan.release->count_down();
    ASSERT_TRUE(waitUntil([&] { return !coordinator->isScanning(); }));
    EXPECT_EQ(scan.calls->load(), 1);
    EXPECT_EQ(coordinator->items(), scan.result);
    EXPECT_TRUE(coordinator->hasScannedOnce());
    EXPECT_FALSE(coordinator->progress());
    EXPECT_FALSE(coordinator->scanTask());
    EXPECT_FALSE(coordinator->selection());

    const QList<LogLine> lines = logLinesUntil(u"scan_completed"_s);
    QStringList events;
    for (const LogLine &line : lines)
        events << line.event;
    EXPECT_EQ(events,
              (QStringList{u"coordinator_init"_s, u"scan_start_requested"_s, u"scan_completed"_s}));
    EXPECT_EQ(lines[1].details.value(u"isScanning"_s), u"false");
    EXPECT_EQ(lines[2].details.value(u"isScanning"_s), u"false");
    EXPECT_EQ(lines[2].details.value(u"items"_s), u"2");

    // The finished scan goes to the cache with the time it shows as the last scan date.
    ASSERT_TRUE(waitUntil([&] { return ScanCacheStore().load().has_value(); }));
    const std::optional<CachedScanSnapshot> saved = ScanCacheStore().load();
    EXPECT_EQ(saved->items, scan.result);
    // The file keeps whole seconds.
    EXPECT_EQ(saved->scannedAt.toSecsSinceEpoch(), coordinator->lastScanDate()->toSecsSinceEpoch());
}

TEST_F(CoordinatorTest, scansWithTheOptionsOfTheirStart)
{
    auto used = std::make_shared<std::optional<ScanOptions>>();
    auto release = std::make_shared<std::latch>(1);
    ScanCoordinatorSetup setup = noArguments();
    setup.scan = [used, release](const ScanOptions &options, const ScanLocations &, std::stop_token,
                                 const ScanProgressCallback &) {
        *used = options;
        release->wait();
        return QList<ScanItem>{};
    };
    const auto coordinator = makeCoordinator(std::move(setup));
    coordinator->setOptions(nonDefaultOptions());
    coordinator->startScan();
    coordinator->setOptions(ScanOptions());
    release->count_down();
    ASSERT_TRUE(waitUntil([&] { return !coordinator->isScanning(); }));
    EXPECT_EQ(*used, nonDefaultOptions());
    ASSERT_TRUE(waitUntil([&] { return ScanCacheStore().load().has_value(); }));
    EXPECT_EQ(ScanCacheStore().load()->options, nonDefaultOptions());
}

TEST_F(CoordinatorTest, aCancelledScanKeepsThePreviousResult)
{
    const QList<ScanItem> cached{makeItem(u"Cached"_s, Status::needsRosetta)};
    ScanCacheStore().save(cached, ScanOptions(), kScannedAt);
    const QByteArray cacheBefore = *test::readFile(cacheFile());
    ControlledScan scan;
    scan.result = {makeItem(u"Partial"_s, Status::native)};
    const auto coordinator = makeCoordinator(withScan(scan));

    coordinator->startScan();
    ASSERT_TRUE(coordinator->scanTask());
    coordinator->scanTask()->cancel();
    ASSERT_TRUE(waitUntil([&] { return !coordinator->isScanning(); }));

    EXPECT_TRUE(scan.sawStop->load());
    EXPECT_EQ(coordinator->items(), cached);
    EXPECT_EQ(coordinator->lastScanDate(), kScannedAt);
    EXPECT_FALSE(coordinator->progress());
    EXPECT_FALSE(coordinator->scanTask());
    const QList<LogLine> lines = logLinesUntil(u"scan_cancelled"_s);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2].event, u"scan_cancelled");
    EXPECT_EQ(lines[2].details.value(u"items"_s), u"1");
    EXPECT_EQ(*test::readFile(cacheFile()), cacheBefore);
}

TEST_F(CoordinatorTest, progressArrivesOnTheUiThreadInOrder)
{
    ControlledScan scan;
    scan.reports = {{u"Analysiere Programme …"_s, 0, 3},
                    {u"Analysiere Programme …"_s, 2, 3},
                    {u"Fertig"_s, 3, 3}};
    scan.release->count_down();
    const auto coordinator = makeCoordinator(withScan(scan));
    QList<std::optional<ScanProgress>> seen;
    QObject::connect(coordinator.get(), &ScanCoordinator::progressChanged, coordinator.get(), [&] {
        EXPECT_EQ(QThread::currentThread(), coordinator->thread());
        seen << coordinator->progress();
    });
    coordinator->startScan();
    ASSERT_TRUE(waitUntil([&] { return !coordinator->isScanning(); }));

    const QList<std::optional<ScanProgress>> expected{ScanProgress{u"Starte Scan …"_s, 0, 0},
                                                      scan.reports[0], scan.reports[1],
                                                      scan.reports[2], std::nullopt};
    EXPECT_EQ(seen, expected);
}

TEST_F(CoordinatorTest, aCoordinatorGoneDuringTheScanStopsItAndDropsLateReports)
{
    ControlledScan scan;
    auto coordinator = makeCoordinator(withScan(scan));
    coordinator->startScan();
    coordinator.reset(); // waits for the scan, which sees the stop
    EXPECT_TRUE(scan.sawStop->load());
    // The late progress report and the finish are queued for a coordinator that is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(scan.calls->load(), 1);
}

TEST_F(CoordinatorTest, notifiesOnlyRealChanges)
{
    const auto coordinator = makeCoordinator();
    const QList<ScanItem> items{
        makeItem(u"Alpha"_s, Status::native, ItemKind::application, std::nullopt, u"Example"_s)};
    EmissionCounter itemsSpy(*coordinator, &ScanCoordinator::itemsChanged);
    EmissionCounter statusSpy(*coordinator, &ScanCoordinator::statusFilterChanged);
    EmissionCounter kindSpy(*coordinator, &ScanCoordinator::kindFilterChanged);
    EmissionCounter vendorSpy(*coordinator, &ScanCoordinator::vendorFilterChanged);
    EmissionCounter searchSpy(*coordinator, &ScanCoordinator::searchTextChanged);
    EmissionCounter selectionSpy(*coordinator, &ScanCoordinator::selectionChanged);
    EmissionCounter optionsSpy(*coordinator, &ScanCoordinator::optionsChanged);
    EmissionCounter keysSpy(*coordinator, &ScanCoordinator::nativeCounterpartKeysChanged);

    for (int round = 0; round < 2; ++round) {
        coordinator->setItems(items); // an equal copy compares equal element by element
        coordinator->setStatusFilter(StatusFilter::ready);
        coordinator->setKindFilter(ItemKind::application);
        coordinator->setVendorFilter(u"Example"_s);
        coordinator->setSearchText(u"alp"_s);
        coordinator->setSelection(items.first().id);
        coordinator->setOptions(ScanOptions());
    }
    EXPECT_EQ(itemsSpy.count(), 1);
    EXPECT_EQ(statusSpy.count(), 1);
    EXPECT_EQ(kindSpy.count(), 1);
    EXPECT_EQ(vendorSpy.count(), 1);
    EXPECT_EQ(searchSpy.count(), 1);
    EXPECT_EQ(selectionSpy.count(), 1);
    EXPECT_EQ(optionsSpy.count(), 2); // options notify on every assignment
    EXPECT_EQ(keysSpy.count(), 0);

    ScanItem changed = items.first();
    changed.updateResult = UpdateCheckResult::checking();
    coordinator->setItems({changed});
    EXPECT_EQ(itemsSpy.count(), 2);
}

TEST_F(CoordinatorTest, nativeCounterpartsByIdentifierAndByName)
{
    const auto coordinator = makeCoordinator();
    const ScanItem intelById = makeItem(u"Demo Intel"_s, Status::needsRosetta,
                                        ItemKind::application, u"com.example.Demo"_s);
    const ScanItem nativeById =
        makeItem(u"Demo"_s, Status::native, ItemKind::application, u"com.example.Demo"_s);
    const ScanItem intelByName =
        makeItem(u"Editor"_s, Status::needsRosetta, ItemKind::application, u"com.a.editor"_s);
    const ScanItem nativeByName =
        makeItem(u"EDITOR"_s, Status::native, ItemKind::application, u"com.b.editor"_s);
    const ScanItem toolNamedEditor =
        makeItem(u"editor"_s, Status::needsRosetta, ItemKind::commandLineTool);
    const ScanItem withoutIdentifier = makeItem(u"Editor"_s, Status::needsRosetta);
    const ScanItem otherCase =
        makeItem(u"demo"_s, Status::needsRosetta, ItemKind::application, u"COM.EXAMPLE.DEMO"_s);
    const ScanItem incompatible =
        makeItem(u"Old"_s, Status::incompatible, ItemKind::application, u"com.old"_s);
    const ScanItem nativeOld =
        makeItem(u"Old"_s, Status::native, ItemKind::application, u"com.old"_s);
    coordinator->setItems({intelById, nativeById, intelByName, nativeByName, toolNamedEditor,
                           withoutIdentifier, otherCase, incompatible, nativeOld});

    EXPECT_EQ(coordinator->nativeCounterpartKeys(),
              (QSet<QString>{u"bid:com.example.Demo"_s, u"nk:editor|application"_s,
                             u"nk:demo|application"_s}));
    const struct {
        const ScanItem &item;
        bool counterpart;
        Urgency urgency;
    } cases[] = {
        {intelById, true, Urgency::switchToNative},
        {nativeById, true, Urgency::ready}, // the flag is asked, but native stays ready
        {intelByName, true, Urgency::switchToNative},
        {toolNamedEditor, false, Urgency::breaksOnMacOS28}, // another kind
        {withoutIdentifier, true, Urgency::switchToNative}, // only its name key counts
        // An identifier differing in case is no bid: match, but the name key "demo" is.
        {otherCase, true, Urgency::switchToNative},
        {incompatible, false, Urgency::alreadyBroken},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item.name.toStdString());
        EXPECT_EQ(coordinator->hasNativeCounterpart(c.item), c.counterpart);
        EXPECT_EQ(coordinator->recommendation(c.item).urgency, c.urgency);
    }
    EXPECT_EQ(coordinator->urgencyCount(Urgency::switchToNative), 4);
    EXPECT_EQ(coordinator->statusFilterCount(StatusFilter::needsAttention), 1);
}

TEST_F(CoordinatorTest, demoDataAndTheScriptedFilterSequence)
{
    ScanCoordinatorSetup setup;
    setup.launchArguments = {u"archvane"_s, u"UITEST_SEED_DATA"_s,
                             u"UITEST_AUTOMATE_PROGRAM_FILTER"_s};
    const auto coordinator = makeCoordinator(std::move(setup));
    coordinator->loadUITestSeedIfRequested();

    ASSERT_EQ(coordinator->items().size(), 2);
    const ScanItem &intel = coordinator->items()[0];
    EXPECT_EQ(intel.name, u"Demo Intel App");
    EXPECT_EQ(intel.path, u"/Applications/Demo Intel App.app");
    EXPECT_EQ(intel.status, Status::needsRosetta);
    EXPECT_EQ(intel.architecture.architectures, QList<CPUArch>{CPUArch::x86_64});
    EXPECT_EQ(intel.categoryDescription, u"Produktivität"_s);
    EXPECT_EQ(intel.sizeOnDisk, 10240000);
    EXPECT_EQ(coordinator->items()[1].bundleIdentifier, u"com.example.demo-native"_s);
    EXPECT_FALSE(coordinator->hasNativeCounterpart(intel));
    EXPECT_TRUE(coordinator->hasScannedOnce());
    EXPECT_TRUE(coordinator->lastScanDate());
    EXPECT_FALSE(coordinator->isScanning());
    EXPECT_EQ(coordinator->selection(), intel.id); // the sequence keeps it visible
    EXPECT_FALSE(coordinator->kindFilter());
    EXPECT_FALSE(fs::exists(cacheFile()));

    const QList<LogLine> lines = logLinesUntil(u"ui_test_program_filter_completed"_s);
    QStringList events;
    QStringList kinds;
    for (const LogLine &line : lines) {
        events << line.event;
        kinds << line.details.value(u"kindFilter"_s);
    }
    EXPECT_EQ(events,
              (QStringList{u"coordinator_init"_s, u"ui_test_seed_loaded"_s,
                           u"kind_filter_changed"_s, u"status_filter_changed"_s,
                           u"kind_filter_changed"_s, u"ui_test_program_filter_completed"_s}));
    EXPECT_EQ(kinds, (QStringList{u"none"_s, u"none"_s, u"application"_s, u"application"_s,
                                  u"none"_s, u"none"_s}));
    EXPECT_EQ(lines[1].details.value(u"items"_s), u"2");
}

TEST_F(CoordinatorTest, demoDataOnlyWhenAsked)
{
    const auto coordinator = makeCoordinator();
    coordinator->loadUITestSeedIfRequested();
    EXPECT_TRUE(coordinator->items().isEmpty());
    EXPECT_FALSE(coordinator->hasScannedOnce());
}

TEST_F(CoordinatorTest, aVendorNamedNoneIsLoggedLikeNoVendorFilter)
{
    const auto coordinator = makeCoordinator();
    coordinator->setItems(
        {makeItem(u"Alpha"_s, Status::native, ItemKind::application, std::nullopt, u"none"_s)});
    coordinator->setKindFilter(ItemKind::application);
    coordinator->setVendorFilter(u"none"_s);
    coordinator->logEvent(u"vendor_filter_changed"_s);
    coordinator->setVendorFilter(std::nullopt);
    coordinator->logEvent(u"vendor_filter_changed"_s);

    const QList<LogLine> lines = logLines(3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].details, lines[2].details);
    EXPECT_EQ(lines[1].details.value(u"vendorFilter"_s), u"none");
}

} // namespace
} // namespace archvane::test
