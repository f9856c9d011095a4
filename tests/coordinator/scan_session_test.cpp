/*
 * Drives a ScanSession directly, together with a ResultList that the test owns and the session
 * fills. The setup gives the session a scan function, which it runs on another thread; progress
 * and result come back to the UI thread, go into the list, and a finished scan is then saved to
 * the cache file on a further thread. Hence the tests wait with waitUntil for the end of a scan
 * and, separately, for the file. ControlledScan lets a test decide when a scan ends. The list is
 * declared before its session, because the session refers to it until it is destroyed.
 */
#include "coordinator/scan_session.h"

#include "coordinator/result_list.h"
#include "coordinator_fixture.h"
#include "persistence/scan_cache_store.h"
#include "platform/file_system.h"

#include <QThread>

#include <atomic>
#include <latch>
#include <thread>

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;
using Status = CompatibilityStatus;

// Has no milliseconds: the cache file keeps whole seconds, and a finer time would not compare
// equal after a restore.
const QDateTime kScannedAt = QDateTime(QDate(2026, 1, 5), QTime(10, 15, 30), Qt::UTC);

// Must differ from ScanOptions(), or the tests could not tell options that were carried over from
// options left at their default.
ScanOptions nonDefaultOptions()
{
    ScanOptions options;
    options.includeSystemApps = true;
    options.includeAudioPlugins = false;
    return options;
}

// A scan that blocks until released (or stopped) and then returns its list.
struct ControlledScan {
    // These three are shared pointers because setup() copies the whole struct into the scan
    // function: the copy on the scan thread and the test's own object must reach the same latch,
    // counter and flag. A latch could not be copied anyway.
    std::shared_ptr<std::latch> release = std::make_shared<std::latch>(1);
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> sawStop = std::make_shared<std::atomic<bool>>(false);
    // Copied by value, like the reports, when setup() is called; both must be filled in before
    // that, as later changes do not reach the scan.
    QList<ScanItem> result;
    QList<ScanProgress> reports;

    ScanSessionSetup setup() const
    {
        ScanSessionSetup setup;
        // Captures a copy of the struct, so the scan does not depend on the lifetime of the object
        // that made it.
        setup.scan = [*this](const ScanOptions &, const ScanLocations &, std::stop_token stop,
                             const ScanProgressCallback &progress) {
            // Counted before anything else, so a test that sees 1 knows that the scan is running.
            ++*calls;
            for (const ScanProgress &report : reports)
                progress(report);
            // Polls instead of waiting on the latch, since a latch's wait cannot be ended by a
            // stop request. A try_wait that fails without cause costs one more round.
            while (!release->try_wait() && !stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            *sawStop = stop.stop_requested();
            // A stopped scan still sends a report and returns its full result. It is up to the
            // session to drop both, which the tests on cancelling and on a destroyed session rely
            // on.
            if (*sawStop)
                progress({"late", 1, 1});
            return result;
        };
        return setup;
    }
};

using ScanSessionTest = CoordinatorTest;

TEST_F(ScanSessionTest, restoresTheCachedScan)
{
    const QList<ScanItem> cached{makeItem(u"Alpha"_s, Status::native),
                                 makeItem(u"Beta"_s, Status::needsRosetta),
                                 makeItem(u"Gamma"_s, Status::unknown)};
    EXPECT_TRUE(ScanCacheStore().save(cached, nonDefaultOptions(), kScannedAt));

    ResultList results;
    const auto session = makeSession(results);
    EXPECT_TRUE(results.items().isEmpty()); // only when asked
    EXPECT_FALSE(session->hasScannedOnce());
    // Connected before the restore begins, so it counts both changes: to true at the call and back
    // to false at the end, 2 in all.
    EmissionCounter restoring(*session, &ScanSession::isRestoringChanged);
    bool restored = false;
    session->restoreCachedScan([&] { restored = true; });
    // Read on a thread of its own: nothing is taken over before the UI thread runs again.
    EXPECT_TRUE(session->isRestoring());
    EXPECT_TRUE(results.items().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !session->isRestoring(); }));
    // The callback has run by the time the wait is over, so whoever passes one need not watch
    // isRestoringChanged as well.
    EXPECT_TRUE(restored);
    EXPECT_EQ(restoring.count(), 2);
    EXPECT_EQ(results.items(), cached);
    EXPECT_EQ(session->options(), nonDefaultOptions());
    EXPECT_TRUE(session->hasScannedOnce());
    EXPECT_EQ(session->lastScanDate(), kScannedAt);
    EXPECT_FALSE(session->isScanning());
}

TEST_F(ScanSessionTest, ignoresAnUnusableCacheFile)
{
    EXPECT_TRUE(ScanCacheStore().save({makeItem(u"Alpha"_s, Status::native)}, nonDefaultOptions(),
                                      kScannedAt));
    const QByteArray valid = *test::readFile(cacheFile());
    // Guards the replacement below: replace() does nothing when the text is not found, and the
    // case would then test a perfectly valid file.
    ASSERT_TRUE(valid.contains("\"schemaVersion\":2"));
    QByteArray otherSchema = valid;
    otherSchema.replace("\"schemaVersion\":2", "\"schemaVersion\":3");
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
        ASSERT_TRUE(fs::writeAtomically(cacheFile(), c.contents));
        // A new list and session for each case, so nothing taken over in one round can show up in
        // the next.
        ResultList results;
        const auto session = makeSession(results);
        restore(*session);
        EXPECT_TRUE(results.items().isEmpty());
        EXPECT_FALSE(session->hasScannedOnce());
        EXPECT_FALSE(session->lastScanDate());
        // The damaged files were made from one saved with other options. Defaults here show that a
        // file is refused as a whole: one bad item also keeps its options and date from being
        // used.
        EXPECT_EQ(session->options(), ScanOptions());
    }
}

TEST_F(ScanSessionTest, aSecondStartWhileScanningIsIgnored)
{
    ControlledScan scan;
    scan.result = {makeItem(u"Scanned"_s, Status::native), makeItem(u"Other"_s, Status::native)};
    ResultList results;
    const auto session = makeSession(results, scan.setup());
    // Gives the start something to clear: a selected item in a list that is not empty.
    results.setItems({makeItem(u"Before"_s, Status::native)});
    results.setSelection(results.items().first().id);

    session->startScan();
    // All this holds as soon as startScan returns, before the event loop runs, so a view can show
    // the running scan at once. The total is 0 because nothing has been counted yet.
    EXPECT_TRUE(session->isScanning());
    ASSERT_TRUE(session->progress());
    EXPECT_EQ(session->progress()->phaseText(), u"Starte Scan …");
    EXPECT_EQ(session->progress()->total, 0);
    EXPECT_FALSE(results.selection());
    EXPECT_TRUE(session->scanTask());
    // The first scan is still held at its latch, so this call surely falls into it. If it were not
    // ignored, the counter below would be 2.
    session->startScan();

    scan.release->count_down();
    ASSERT_TRUE(waitUntil([&] { return !session->isScanning(); }));
    EXPECT_EQ(scan.calls->load(), 1);
    EXPECT_EQ(results.items(), scan.result);
    EXPECT_TRUE(session->hasScannedOnce());
    EXPECT_FALSE(session->progress());
    EXPECT_FALSE(session->scanTask());
    EXPECT_FALSE(results.selection());

    const QList<LogLine> lines = logLinesUntil(u"scan_completed"_s);
    // One start for two calls: the ignored one leaves no event.
    EXPECT_EQ(eventsOf(lines), (QStringList{u"scan_start_requested"_s, u"scan_completed"_s}));
    // The start is logged before the session's state changes, with the old list of 1 item. The
    // completion is logged after it, with scanning over and the 2 new items.
    EXPECT_EQ(lines[0].details.value(u"isScanning"_s), u"false");
    EXPECT_EQ(lines[0].details.value(u"items"_s), u"1");
    EXPECT_EQ(lines[1].details.value(u"isScanning"_s), u"false");
    EXPECT_EQ(lines[1].details.value(u"items"_s), u"2");

    // The finished scan goes to the cache with the time it shows as the last scan date.
    ASSERT_TRUE(waitUntil([&] { return ScanCacheStore().load().has_value(); }));
    const std::optional<CachedScanSnapshot> saved = ScanCacheStore().load();
    EXPECT_EQ(saved->items, scan.result);
    // The file keeps whole seconds.
    EXPECT_EQ(saved->scannedAt.toSecsSinceEpoch(), session->lastScanDate()->toSecsSinceEpoch());
}

TEST_F(ScanSessionTest, scansWithTheOptionsOfTheirStart)
{
    auto used = std::make_shared<std::optional<ScanOptions>>();
    auto release = std::make_shared<std::latch>(1);
    ScanSessionSetup setup;
    setup.scan = [used, release](const ScanOptions &options, const ScanLocations &, std::stop_token,
                                 const ScanProgressCallback &) {
        *used = options;
        // Does not look at the stop token, so the latch must be released before the session is
        // destroyed, which waits for its scan.
        release->wait();
        return QList<ScanItem>{};
    };
    ResultList results;
    const auto session = makeSession(results, std::move(setup));
    session->setOptions(nonDefaultOptions());
    session->startScan();
    // Changes the options while the scan is held. Neither the scan nor the cache entry may take
    // these; they are for the next start.
    session->setOptions(ScanOptions());
    release->count_down();
    ASSERT_TRUE(waitUntil([&] { return !session->isScanning(); }));
    EXPECT_EQ(*used, nonDefaultOptions());
    ASSERT_TRUE(waitUntil([&] { return ScanCacheStore().load().has_value(); }));
    EXPECT_EQ(ScanCacheStore().load()->options, nonDefaultOptions());
}

// A folder scan's folders go with that scan (and into the cache beside its items), not into
// the options of the next scan, also after a restart.
TEST_F(ScanSessionTest, aFolderScanKeepsItsFoldersToItself)
{
    auto used = std::make_shared<QList<ScanOptions>>();
    ScanSessionSetup setup;
    setup.scan = [used](const ScanOptions &options, const ScanLocations &, std::stop_token,
                        const ScanProgressCallback &) {
        // Collects the options of each call, so the size below also shows that the scan ran once.
        used->append(options);
        return QList<ScanItem>{makeItem(u"numfast"_s, Status::needsRosetta, ItemKind::package)};
    };
    ResultList results;
    const auto session = makeSession(results, std::move(setup));
    const QStringList folders{u"/Users/anna/ml"_s, u"/Users/anna/web"_s};
    session->startScan(folders);
    ASSERT_TRUE(waitUntil([&] { return !session->isScanning(); }));
    ASSERT_EQ(used->size(), 1);
    EXPECT_EQ(used->first().folders, folders);
    // The folders were added to the options handed to the scan, while the session's own stayed
    // without them.
    EXPECT_TRUE(session->options().folders.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return ScanCacheStore().load().has_value(); }));
    EXPECT_EQ(ScanCacheStore().load()->options.folders, folders);
    EXPECT_EQ(ScanCacheStore().load()->items.first().kind, ItemKind::package);

    ResultList restored;
    // A second session on the same cache file stands for the restart. It takes the items over, but
    // the folders stored beside them must not become its options.
    const auto next = makeSession(restored);
    next->restoreCachedScan();
    ASSERT_TRUE(waitUntil([&] { return !next->isRestoring(); }));
    ASSERT_EQ(restored.items().size(), 1);
    EXPECT_EQ(restored.items().first().name, u"numfast"_s);
    EXPECT_TRUE(next->options().folders.isEmpty());
}

// The list a folder scan puts together is compared on the scan thread with the one it
// replaces: the same package found again changes nothing the views would redraw for.
TEST_F(ScanSessionTest, aFolderScanThatFindsTheSameChangesNothing)
{
    const ScanItem package = makeItem(u"numfast"_s, Status::needsRosetta, ItemKind::package);
    const ScanItem other = makeItem(u"webpack"_s, Status::needsRosetta, ItemKind::package);
    // Shared with the scan function, so the test can swap what the next scan finds. It is written
    // between scans, when no scan thread reads it.
    auto found = std::make_shared<QList<ScanItem>>(QList<ScanItem>{package});
    ScanSessionSetup setup;
    setup.scan = [found](const ScanOptions &, const ScanLocations &, std::stop_token,
                         const ScanProgressCallback &) { return *found; };
    ResultList results;
    const auto session = makeSession(results, std::move(setup));
    const auto scanFolder = [&] {
        session->startScan({u"/Users/anna/ml"_s});
        return waitUntil([&] { return !session->isScanning(); });
    };
    ASSERT_TRUE(scanFolder());
    // Taken after the first scan, which did fill the list; the counter below is connected here for
    // the same reason. The second scan returns a copy of the same item, id included, and so
    // compares equal.
    const quint64 generation = results.generation();
    EmissionCounter replaced(results, &ResultList::itemsChanged);

    ASSERT_TRUE(scanFolder());
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_EQ(results.generation(), generation);

    *found = {other};
    ASSERT_TRUE(scanFolder());
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(namesOf(results.items()), QStringList{u"webpack"_s});
}

// The scan holds no share of the list, so an update result written while it runs goes into
// the list in place; the folder scan's list is put together from the list as it is then,
// so the result stays with its item, wherever the new packages move it.
TEST_F(ScanSessionTest, anUpdateResultWrittenDuringAFolderScanStaysWithItsItem)
{
    ControlledScan scan;
    scan.result = {makeItem(u"Alpha"_s, Status::needsRosetta, ItemKind::package)};
    ResultList results;
    const auto session = makeSession(results, scan.setup());
    results.setItems(
        {makeItem(u"Beta"_s, Status::needsRosetta), makeItem(u"Zeta"_s, Status::native)});
    const QUuid zeta = results.items()[1].id;
    // An update names its item by position and id, here position 1 and the id of Zeta. The
    // position holds for the list of this moment; once items move, the id is what still identifies
    // the item.
    results.setUpdateResults({{1, zeta, UpdateCheckResult::checking()}});

    session->startScan({u"/Users/anna/ml"_s});
    // Waits until the scan thread is really running, so that the write below falls into the scan
    // and not before it.
    ASSERT_TRUE(waitUntil([&] { return scan.calls->load() == 1; }));
    // The address of the list's data. QList copies its data on a write when another list shares
    // it, so an unchanged address shows that the running scan holds no share.
    const ScanItem *storage = results.items().constData();
    results.setUpdateResults({{1, zeta, UpdateCheckResult::updateAvailable(u"2.0"_s)}});
    EXPECT_EQ(results.items().constData(), storage); // written in place, not into a copy
    scan.release->count_down();
    ASSERT_TRUE(waitUntil([&] { return !session->isScanning(); }));

    // Alpha sorts before the others and moves Zeta from position 1 to 2. The two applications
    // stay, though the folder scan did not return them.
    EXPECT_EQ(namesOf(results.items()), (QStringList{u"Alpha"_s, u"Beta"_s, u"Zeta"_s}));
    EXPECT_EQ(results.items()[2].id, zeta);
    EXPECT_EQ(results.items()[2].updateResult, UpdateCheckResult::updateAvailable(u"2.0"_s));
    // The check counted as running before the scan has ended with its result, and putting the new
    // list together must not bring it back.
    EXPECT_EQ(results.checkingCount(), 0);
}

TEST_F(ScanSessionTest, aCancelledScanKeepsThePreviousResult)
{
    const QList<ScanItem> cached{makeItem(u"Cached"_s, Status::needsRosetta)};
    EXPECT_TRUE(ScanCacheStore().save(cached, ScanOptions(), kScannedAt));
    // The raw bytes, not the loaded items, so that even a rewrite with equal content but another
    // date would be noticed.
    const QByteArray cacheBefore = *test::readFile(cacheFile());
    ControlledScan scan;
    scan.result = {makeItem(u"Partial"_s, Status::native)};
    ResultList results;
    const auto session = makeSession(results, scan.setup());
    restore(*session);

    session->startScan();
    ASSERT_TRUE(session->scanTask());
    // The latch is never released, so the scan ends through this stop request.
    session->scanTask()->cancel();
    ASSERT_TRUE(waitUntil([&] { return !session->isScanning(); }));

    EXPECT_TRUE(scan.sawStop->load());
    // The stopped scan did return "Partial", but a result that comes with a cancellation is not
    // taken over.
    EXPECT_EQ(results.items(), cached);
    EXPECT_EQ(session->lastScanDate(), kScannedAt);
    EXPECT_FALSE(session->progress());
    EXPECT_FALSE(session->scanTask());
    const QList<LogLine> lines = logLinesUntil(u"scan_cancelled"_s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].event, u"scan_cancelled");
    // The one restored item: the event describes the list that was kept.
    EXPECT_EQ(lines[1].details.value(u"items"_s), u"1");
    EXPECT_EQ(*test::readFile(cacheFile()), cacheBefore);
}

TEST_F(ScanSessionTest, progressArrivesOnTheUiThreadInOrder)
{
    ControlledScan scan;
    scan.reports = {
        {"Analysiere Programme …", 0, 3}, {"Analysiere Programme …", 2, 3}, {"Fertig", 3, 3}};
    // Released in advance, so the scan sends its reports and ends without waiting.
    scan.release->count_down();
    ResultList results;
    const auto session = makeSession(results, scan.setup());
    QList<std::optional<ScanProgress>> seen;
    QObject::connect(session.get(), &ScanSession::progressChanged, session.get(), [&] {
        // The reports are made on the scan thread; the session must pass them to its own thread
        // before it signals, as views read progress() there.
        EXPECT_EQ(QThread::currentThread(), session->thread());
        seen << session->progress();
    });
    session->startScan();
    ASSERT_TRUE(waitUntil([&] { return !session->isScanning(); }));

    // The state set by the start, the three reports, then an empty value when the scan is over.
    // Comparing the whole list shows that no report is merged with another, lost or overtaken by
    // the end.
    const QList<std::optional<ScanProgress>> expected{ScanProgress{"Starte Scan …", 0, 0},
                                                      scan.reports[0], scan.reports[1],
                                                      scan.reports[2], std::nullopt};
    EXPECT_EQ(seen, expected);
}

TEST_F(ScanSessionTest, aSessionGoneDuringTheScanStopsItAndDropsLateReports)
{
    ControlledScan scan;
    ResultList results;
    auto session = makeSession(results, scan.setup());
    session->startScan();
    session.reset(); // waits for the scan, which sees the stop
    // May be read right away, since the destruction above returned after the scan had ended. The
    // latch was never released, so nothing but the stop can have ended it.
    EXPECT_TRUE(scan.sawStop->load());
    // The late progress report and the finish are queued for a session that is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(scan.calls->load(), 1);
    EXPECT_TRUE(results.items().isEmpty());
}

// Quitting right after a scan keeps its result: the session is gone only once the cache
// holds it (a save of many items takes a while on its thread).
TEST_F(ScanSessionTest, aSessionGoneAfterAScanLeavesItsResultInTheCache)
{
    ControlledScan scan;
    // Enough items that the save is likely still running when the session is destroyed; with a
    // short list the test could pass without any waiting in the destructor.
    for (int i = 0; i < 20000; ++i)
        scan.result.append(makeItem(u"Item %1"_s.arg(i), Status::needsRosetta));
    scan.release->count_down();
    ResultList results;
    auto session = makeSession(results, scan.setup());
    session->startScan();
    // Means that the list was taken over, not that the cache is written.
    ASSERT_TRUE(waitUntil([&] { return !session->isScanning(); }));
    session.reset();
    // Loaded without waitUntil on purpose: the file has to be complete the moment the destruction
    // returns.
    const std::optional<CachedScanSnapshot> saved = ScanCacheStore().load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->items.size(), 20000);
}

// The probe runs at the start and again after every finished scan, not after a cancelled
// one; only a changed answer is signalled.
TEST_F(ScanSessionTest, fullDiskAccessIsProbedAtTheStartAndAfterEachScan)
{
    ControlledScan scan;
    // A latch once released stays open, so both scans of the loop run through.
    scan.release->count_down();
    // One answer for each expected probe: the first for the construction, the other two for the
    // scans. A fourth probe would read past the end.
    auto answers = std::make_shared<QList<bool>>(QList<bool>{false, false, true});
    auto probes = std::make_shared<int>(0);
    ScanSessionSetup setup = scan.setup();
    setup.probeFullDiskAccess = [answers, probes] { return answers->at((*probes)++); };
    ResultList results;
    const auto session = makeSession(results, std::move(setup));
    EmissionCounter changes(*session, &ScanSession::hasFullDiskAccessChanged);
    EXPECT_FALSE(session->hasFullDiskAccess());
    EXPECT_EQ(*probes, 1);

    // The answers after the first. Scan one gives false again, which is no change and no signal;
    // scan two gives true, hence the single signal below.
    const bool expected[] = {false, true};
    for (const bool granted : expected) {
        session->startScan();
        ASSERT_TRUE(waitUntil([&] { return !session->isScanning(); }));
        EXPECT_EQ(session->hasFullDiskAccess(), granted);
    }
    EXPECT_EQ(*probes, 3);
    EXPECT_EQ(changes.count(), 1);

    // Never released, so this scan cannot finish before it is cancelled.
    ControlledScan held;
    ScanSessionSetup cancelled = held.setup();
    cancelled.probeFullDiskAccess = [probes] {
        ++*probes;
        return false;
    };
    const auto other = makeSession(results, std::move(cancelled));
    other->startScan();
    other->scanTask()->cancel();
    ASSERT_TRUE(waitUntil([&] { return !other->isScanning(); }));
    // The count goes from 3 to 4 when the second session is constructed; a probe after the
    // cancelled scan would make it 5.
    EXPECT_EQ(*probes, 4); // the start only
}

TEST_F(ScanSessionTest, withoutAProbeTheSystemsTestDecides)
{
    ResultList results;
    // Constructed directly with an empty setup, so no probe is passed in and the session has to
    // fall back on the system's own.
    const ScanSession session(results, ScanCacheStore(), {});
    EXPECT_EQ(session.hasFullDiskAccess(), probeFullDiskAccess());
#ifndef Q_OS_MACOS
    // Full Disk Access exists only on macOS; elsewhere no banner may appear.
    EXPECT_TRUE(session.hasFullDiskAccess());
#endif
}

TEST_F(ScanSessionTest, aResultWithoutAScanIsShownButNotCached)
{
    ResultList results;
    const auto session = makeSession(results);
    EmissionCounter scannedOnce(*session, &ScanSession::hasScannedOnceChanged);
    const QList<ScanItem> items{makeItem(u"Demo"_s, Status::native)};
    session->adoptResult(items, kScannedAt);
    // Adopting a second time leaves hasScannedOnce at true, so the signal counted below comes
    // once.
    session->adoptResult(items, kScannedAt);
    EXPECT_EQ(results.items(), items);
    EXPECT_TRUE(session->hasScannedOnce());
    EXPECT_EQ(session->lastScanDate(), kScannedAt);
    EXPECT_EQ(scannedOnce.count(), 1);
    EXPECT_FALSE(session->isScanning());
    // No scan was saved earlier in this test, so the file's mere absence shows that adopting
    // writes nothing.
    EXPECT_FALSE(fs::exists(cacheFile()));
}

TEST_F(ScanSessionTest, eventsCarryTheFilterContextOfTheirMoment)
{
    ResultList results;
    const auto session = makeSession(results);
    // One vendor is literally called "none", the same word the log uses for an unset vendor
    // filter.
    results.setItems(
        {makeItem(u"Alpha"_s, Status::native, ItemKind::application, std::nullopt, u"none"_s),
         makeItem(u"Beta"_s, Status::needsRosetta, ItemKind::application, std::nullopt, u"B"_s)});
    session->logEvent(u"first"_s);
    // Set between two events, so that each log line has to describe the filters of its own call,
    // not those at the time the lines are read.
    results.setStatusFilter(StatusFilter::ready);
    results.setKindFilter(ItemKind::application);
    results.setVendorFilter(u"none"_s);
    session->logEvent(u"second"_s);
    results.setVendorFilter(std::nullopt);
    session->logEvent(u"third"_s);

    const QList<LogLine> lines = logLines(3);
    ASSERT_EQ(lines.size(), 3);
    const QMap<QString, QString> first{
        {u"items"_s, u"2"_s},           {u"filtered"_s, u"2"_s},
        {u"statusFilter"_s, u"all"_s},  {u"kindFilter"_s, u"none"_s},
        {u"vendorFilter"_s, u"none"_s}, {u"isScanning"_s, u"false"_s}};
    EXPECT_EQ(lines[0].details, first);
    // The filter for ready items keeps the native Alpha and hides Beta, so 1 of 2 is left.
    EXPECT_EQ(lines[1].details.value(u"filtered"_s), u"1");
    EXPECT_EQ(lines[1].details.value(u"statusFilter"_s), u"ready");
    EXPECT_EQ(lines[1].details.value(u"kindFilter"_s), u"application");
    // A vendor literally named "none" is logged exactly like no vendor filter.
    EXPECT_EQ(lines[1].details.value(u"vendorFilter"_s), u"none");
    QMap<QString, QString> second = lines[1].details;
    QMap<QString, QString> third = lines[2].details;
    // The events' names are meant to differ, so that key is taken out before comparing; removing a
    // key that is not there does nothing.
    second.remove(u"event"_s);
    third.remove(u"event"_s);
    // Clearing the vendor filter changes nothing else either: Beta stays hidden by the status
    // filter, so the filtered count remains 1 and the two contexts are equal.
    EXPECT_EQ(second, third);
}

} // namespace
} // namespace archvane::test
