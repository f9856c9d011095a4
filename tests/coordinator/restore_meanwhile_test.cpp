// What the user does while the cached scan is read: each action placed before, during and
// after the restore ends in the same options, items and cache file.
#include "coordinator/result_list.h"
#include "coordinator/scan_session.h"
#include "coordinator/stored_scan_options.h"
#include "coordinator_fixture.h"
#include "persistence/scan_cache_store.h"
#include "platform/file_system.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;
using Status = CompatibilityStatus;

const QDateTime kScannedAt = QDateTime(QDate(2026, 3, 9), QTime(8, 0, 0), Qt::UTC);

// What the user chose in the settings before: the system apps on, the plug-ins off.
ScanOptions usersOptions()
{
    ScanOptions options;
    options.includeSystemApps = true;
    options.includeAudioPlugins = false;
    return options;
}

ScanOptions changedOptions()
{
    ScanOptions options = usersOptions();
    options.includeLaunchServices = false; // a location group switched off meanwhile
    return options;
}

// A cache as large as a well-filled Mac's, so the restore takes a while of its own.
QList<ScanItem> largeCache()
{
    QList<ScanItem> items;
    for (int index = 0; index < 3000; ++index)
        items << makeItem(u"Cached %1"_s.arg(index),
                          index % 3 ? Status::needsRosetta : Status::native);
    return items;
}

// Holds the restore's thread at one point (before the file is read, or after it was read
// and before the result goes to the UI thread) until released or until the session goes.
class RestoreGate {
public:
    enum class At { beforeRead, afterRead };

    CacheReader reader(At at) const
    {
        return [state = m_state, at](const ScanCacheStore &store, std::stop_token stop) {
            if (at == At::beforeRead)
                state->hold(stop);
            std::optional<CachedScanSnapshot> snapshot = store.load(stop);
            state->readSomething = snapshot.has_value();
            if (at == At::afterRead)
                state->hold(stop);
            state->sawStop = stop.stop_requested();
            return snapshot;
        };
    }
    bool reached() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->reached;
    }
    void release() const
    {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->released = true;
        }
        m_state->changed.notify_all();
    }
    bool readSomething() const { return m_state->readSomething; }
    bool sawStop() const { return m_state->sawStop; }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable_any changed;
        bool reached = false;
        bool released = false;
        std::atomic<bool> readSomething = false;
        std::atomic<bool> sawStop = false;

        void hold(std::stop_token stop)
        {
            std::unique_lock lock(mutex);
            reached = true;
            changed.wait(lock, stop, [this] { return released; });
        }
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A scan that finishes at once with its list and records the options it ran with.
struct RecordingScan {
    std::shared_ptr<QList<ScanOptions>> used = std::make_shared<QList<ScanOptions>>();
    QList<ScanItem> result;

    ScanFunction function() const
    {
        return [used = used, result = result](const ScanOptions &options, const ScanLocations &,
                                              std::stop_token, const ScanProgressCallback &) {
            used->append(options);
            return result;
        };
    }
};

enum class Moment { beforeRead, afterRead, afterRestore };

const struct {
    const char *label;
    Moment moment;
} kMoments[] = {{"as the restore starts", Moment::beforeRead},
                {"after reading, before taking over", Moment::afterRead},
                {"after the restore", Moment::afterRestore}};

class RestoreMeanwhileTest : public CoordinatorTest {
protected:
    RestoreMeanwhileTest()
    {
        storeScanOptions(usersOptions());
        EXPECT_TRUE(ScanCacheStore().save(cached, usersOptions(), kScannedAt));
        cacheBefore = *test::readFile(cacheFile());
    }

    // A session whose restore is held at the moment (when it is one inside the restore);
    // runs the action at that moment and returns once the restore and any scan are over.
    std::unique_ptr<ScanSession> runAt(Moment moment, const std::function<void(ScanSession &)> &act)
    {
        results.setItems({});
        RestoreGate gate;
        ScanSessionSetup setup;
        setup.scan = scan.function();
        setup.readCache = gate.reader(moment == Moment::afterRead ? RestoreGate::At::afterRead
                                                                  : RestoreGate::At::beforeRead);
        auto session = makeSession(results, std::move(setup));
        session->restoreCachedScan();
        if (moment == Moment::beforeRead || moment == Moment::afterRead) {
            EXPECT_TRUE(waitUntil([&] { return gate.reached(); }));
            act(*session);
            EXPECT_TRUE(session->isRestoring());
        }
        gate.release();
        EXPECT_TRUE(waitUntil([&] { return !session->isRestoring(); }));
        if (moment == Moment::afterRestore)
            act(*session);
        EXPECT_TRUE(waitUntil([&] { return !session->isScanning(); }));
        ScanCacheStore::waitForBackgroundSaves();
        return session;
    }

    const QList<ScanItem> cached = largeCache();
    QByteArray cacheBefore;
    RecordingScan scan;
    ResultList results;
};

TEST_F(RestoreMeanwhileTest, aScanRunsWithTheStoredOptionsAndItsResultStays)
{
    scan.result = {makeItem(u"Scanned"_s, Status::needsRosetta)};
    for (const auto &m : kMoments) {
        SCOPED_TRACE(m.label);
        scan.used->clear();
        const auto session = runAt(m.moment, [](ScanSession &s) {
            s.startScan();
            EXPECT_TRUE(waitUntil([&] { return !s.isScanning(); }));
        });
        ASSERT_EQ(scan.used->size(), 1);
        EXPECT_EQ(scan.used->first(), usersOptions());
        EXPECT_EQ(results.items(), scan.result);
        EXPECT_NE(session->lastScanDate(), kScannedAt);
        EXPECT_EQ(session->options(), usersOptions());
        const std::optional<CachedScanSnapshot> saved = ScanCacheStore().load();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->items, scan.result);
        EXPECT_EQ(saved->options, usersOptions());
        ASSERT_TRUE(fs::writeAtomically(cacheFile(), cacheBefore)); // for the next moment
    }
}

// Its packages go beside the last scan's items, also when that scan is still being read.
TEST_F(RestoreMeanwhileTest, aFolderScanRunsWithTheStoredOptionsBesideTheCachedScan)
{
    scan.result = {makeItem(u"numfast"_s, Status::needsRosetta, ItemKind::package)};
    const QStringList folders{u"/Users/anna/ml"_s};
    for (const auto &m : kMoments) {
        SCOPED_TRACE(m.label);
        scan.used->clear();
        const auto session = runAt(m.moment, [&](ScanSession &s) { s.startScan(folders); });
        ScanOptions expected = usersOptions();
        expected.folders = folders;
        ASSERT_EQ(scan.used->size(), 1);
        EXPECT_EQ(scan.used->first(), expected);
        QStringList names = namesOf(cached) << u"numfast"_s;
        QStringList shown = namesOf(results.items());
        names.sort();
        shown.sort();
        EXPECT_EQ(shown, names);
        EXPECT_EQ(session->options(), usersOptions());
        const std::optional<CachedScanSnapshot> saved = ScanCacheStore().load();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->items, results.items());
        EXPECT_EQ(saved->options, expected);
        ASSERT_TRUE(fs::writeAtomically(cacheFile(), cacheBefore));
    }
}

TEST_F(RestoreMeanwhileTest, aFolderScanCancelledBeforeTheCachedScanArrivedNeverRuns)
{
    const auto session = runAt(Moment::beforeRead, [](ScanSession &s) {
        s.startScan({u"/Users/anna/ml"_s});
        EXPECT_TRUE(s.isScanning());
        s.scanTask()->cancel();
    });
    EXPECT_TRUE(scan.used->isEmpty());
    EXPECT_FALSE(session->isScanning());
    EXPECT_FALSE(session->scanTask());
    EXPECT_EQ(results.items(), cached);
    EXPECT_EQ(*test::readFile(cacheFile()), cacheBefore);
}

TEST_F(RestoreMeanwhileTest, anOptionsChangeIsKeptAndTheCachedScanStillArrives)
{
    for (const auto &m : kMoments) {
        SCOPED_TRACE(m.label);
        storeScanOptions(usersOptions());
        const auto session =
            runAt(m.moment, [](ScanSession &s) { s.setOptions(changedOptions()); });
        EXPECT_EQ(session->options(), changedOptions());
        EXPECT_EQ(storedScanOptions(), changedOptions());
        EXPECT_EQ(results.items(), cached);
        EXPECT_EQ(session->lastScanDate(), kScannedAt);
        EXPECT_EQ(*test::readFile(cacheFile()), cacheBefore);

        // The next start knows the change before its cache is read.
        ResultList next;
        EXPECT_EQ(makeSession(next)->options(), changedOptions());
    }
}

TEST_F(RestoreMeanwhileTest, quittingStopsTheReadAndLeavesTheCache)
{
    for (const auto at : {RestoreGate::At::beforeRead, RestoreGate::At::afterRead}) {
        SCOPED_TRACE(at == RestoreGate::At::beforeRead ? "before the read" : "after the read");
        RestoreGate gate;
        ScanSessionSetup setup;
        setup.readCache = gate.reader(at);
        ResultList list;
        auto session = makeSession(list, std::move(setup));
        session->restoreCachedScan();
        ASSERT_TRUE(waitUntil([&] { return gate.reached(); }));
        session.reset(); // never released: only the stop ends the hold
        EXPECT_TRUE(gate.sawStop());
        // Stopped before the read, the file is not read at all.
        EXPECT_EQ(gate.readSomething(), at == RestoreGate::At::afterRead);
        processEventsFor(std::chrono::milliseconds(20)); // nothing posted reaches the list
        EXPECT_TRUE(list.items().isEmpty());
        EXPECT_EQ(*test::readFile(cacheFile()), cacheBefore);
    }
}

TEST_F(RestoreMeanwhileTest, quittingAfterTheRestoreKeepsTheCache)
{
    const auto session = runAt(Moment::afterRestore, [](ScanSession &) {});
    EXPECT_EQ(results.items(), cached);
    ResultList next;
    auto again = makeSession(next);
    restore(*again);
    EXPECT_EQ(next.items(), cached);
    EXPECT_EQ(*test::readFile(cacheFile()), cacheBefore);
}

// A cache from before the options were stored: its options become the user's, unless the
// user set others meanwhile.
TEST_F(RestoreMeanwhileTest, withoutStoredOptionsTheCachesAreTakenUnlessChangedMeanwhile)
{
    for (const bool changeMeanwhile : {false, true}) {
        SCOPED_TRACE(changeMeanwhile ? "changed meanwhile" : "unchanged");
        IsolatedSettings fresh;
        ASSERT_FALSE(storedScanOptions());
        const auto session = runAt(Moment::beforeRead, [&](ScanSession &s) {
            EXPECT_EQ(s.options(), ScanOptions());
            if (changeMeanwhile)
                s.setOptions(changedOptions());
        });
        const ScanOptions expected = changeMeanwhile ? changedOptions() : usersOptions();
        EXPECT_EQ(session->options(), expected);
        EXPECT_EQ(storedScanOptions(), expected);
        EXPECT_EQ(results.items(), cached);
    }
}

} // namespace
} // namespace archvane::test
