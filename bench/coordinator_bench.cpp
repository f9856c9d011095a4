// The coordinator's derived lists with a large result (20,000 and 100,000 items): one search
// keystroke, one status filter change, all sidebar counts, one update result written back,
// the rebuild after the item list changed, and the longest stall of the UI thread while a
// folder scan's result is taken over. At the end each case at 100,000 items is
// printed against the same case at 20,000, measured in the same run.
#include "coordinator/prepared_result.h"
#include "coordinator/result_list.h"
#include "coordinator/scan_coordinator.h"
#include "persistence/scan_cache_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <semaphore>
#include <string>
#include <vector>

namespace {

using namespace archvane;
using namespace Qt::StringLiterals;

constexpr int kItemCount = 20000;
constexpr int kLargeItemCount = 100000;
const QLocale kNameOrder(QLocale::German);

class NoPlatform : public PlatformActions {
public:
    void revealInFileManager(const QString &) override {}
    void openUrl(const QUrl &) override {}
    void openTerminal() override {}
    void copyToClipboard(const QString &) override {}
    std::optional<QString> chooseSaveLocation(const QString &) override { return std::nullopt; }
    void showSaveFailure(const QString &, const QString &) override {}
    QStringList chooseFolders(const QString &) override { return {}; }
    void showFolderOffVolume(const QString &, const QString &) override {}
    void showNothingFoundInFolders(const QStringList &) override {}
    void showScanNotKept(const QString &) override {}
};

QList<ScanItem> largeResult(int count = kItemCount)
{
    static const QStringList words{u"Audio"_s,  u"Studio"_s, u"Photo"_s, u"Editor"_s,
                                   u"Sync"_s,   u"Cloud"_s,  u"Mixer"_s, u"Café"_s,
                                   u"Résumé"_s, u"Pro"_s,    u"Lite"_s,  u"Helper"_s,
                                   u"Agent"_s,  u"Tool"_s,   u"Über"_s,  u"Notes"_s};
    const QList<ItemKind> kinds = allItemKinds();
    const QList<CompatibilityStatus> statuses = allCompatibilityStatuses();
    QRandomGenerator random(2026);
    QList<ScanItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        ScanItem item;
        item.name = words[random.bounded(words.size())] + u' ' +
                    words[random.bounded(words.size())] + u' ' + QString::number(i % 997);
        item.kind = kinds[random.bounded(kinds.size())];
        item.status = statuses[random.bounded(statuses.size())];
        item.architecture.isMachO = true;
        item.vendor = u"Vendor %1"_s.arg(random.bounded(300));
        item.bundleIdentifier = u"com.vendor%1.app%2"_s.arg(random.bounded(300)).arg(i);
        item.path = u"/Applications/Group %1/%2.app"_s.arg(i % 40).arg(item.name);
        if (item.status == CompatibilityStatus::native && i % 7 == 0)
            item.rosettaHelpers = {u"Contents/Helpers/intel"_s};
        items.append(item);
    }
    return items;
}

struct Fixture {
    NoPlatform platform;
    ScanCoordinator coordinator;

    explicit Fixture(int count) : coordinator(ScanCacheStore(std::nullopt), platform, setup())
    {
        coordinator.setItems(largeResult(count));
        benchmark::DoNotOptimize(coordinator.results().filteredItems().size());
    }

    static ScanCoordinatorSetup setup()
    {
        ScanCoordinatorSetup setup;
        setup.launchArguments = {};
        return setup;
    }
};

// One coordinator per list size, made when first asked for; only one lives at a time.
Fixture &fixture(const benchmark::State &state)
{
    static std::unique_ptr<Fixture> instance;
    static int count = 0;
    if (!instance || count != state.range(0)) {
        instance.reset();
        count = int(state.range(0));
        instance = std::make_unique<Fixture>(count);
    }
    return *instance;
}

// Typing one more letter, then taking it back: each step recomputes the visible list.
void BM_SearchKeystroke(benchmark::State &state)
{
    ScanCoordinator &coordinator = fixture(state).coordinator;
    const QString texts[] = {u"stu"_s, u"stud"_s};
    int step = 0;
    for (auto _ : state) {
        coordinator.filters().setSearchText(texts[step++ % 2]);
        benchmark::DoNotOptimize(coordinator.results().filteredCount());
    }
    coordinator.filters().setSearchText(QString());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Arg(kItemCount)->Arg(kLargeItemCount);

void BM_StatusFilterChange(benchmark::State &state)
{
    ScanCoordinator &coordinator = fixture(state).coordinator;
    const StatusFilter filters[] = {StatusFilter::needsAttention, StatusFilter::all};
    int step = 0;
    for (auto _ : state) {
        coordinator.filters().setStatusFilter(filters[step++ % 2]);
        benchmark::DoNotOptimize(coordinator.results().filteredCount());
    }
    coordinator.filters().setStatusFilter(StatusFilter::all);
}
BENCHMARK(BM_StatusFilterChange)
    ->Unit(benchmark::kMillisecond)
    ->Arg(kItemCount)
    ->Arg(kLargeItemCount);

// The same change when a caller also asks for the visible list as copies of the items
// (the table reads rows by position instead).
void BM_StatusFilterChangeWithCopies(benchmark::State &state)
{
    ScanCoordinator &coordinator = fixture(state).coordinator;
    const StatusFilter filters[] = {StatusFilter::needsAttention, StatusFilter::all};
    int step = 0;
    for (auto _ : state) {
        coordinator.filters().setStatusFilter(filters[step++ % 2]);
        benchmark::DoNotOptimize(coordinator.results().filteredItems().size());
    }
    coordinator.filters().setStatusFilter(StatusFilter::all);
}
BENCHMARK(BM_StatusFilterChangeWithCopies)
    ->Unit(benchmark::kMillisecond)
    ->Arg(kItemCount)
    ->Arg(kLargeItemCount);

// Everything the sidebar and the summary header show, with a kind chosen so the vendor
// list is filled; the status filter changes in between so the per-filter lists are new.
void BM_AllSidebarCounts(benchmark::State &state)
{
    ScanCoordinator &coordinator = fixture(state).coordinator;
    coordinator.filters().setKindFilter(ItemKind::application);
    const StatusFilter filters[] = {StatusFilter::needsAttention, StatusFilter::all};
    int step = 0;
    for (auto _ : state) {
        coordinator.filters().setStatusFilter(filters[step++ % 2]);
        int total = coordinator.results().needsAttentionCount();
        for (const StatusFilter filter : allStatusFilters())
            total += coordinator.results().statusFilterCount(filter);
        for (const Urgency urgency : allUrgencies())
            total += coordinator.results().urgencyCount(urgency);
        for (const ItemKind kind : coordinator.results().availableKinds())
            total += coordinator.results().kindCount(kind);
        for (const QString &vendor : coordinator.results().availableVendors())
            total += coordinator.results().vendorCount(vendor);
        benchmark::DoNotOptimize(total);
    }
    coordinator.filters().setKindFilter(std::nullopt);
    coordinator.filters().setStatusFilter(StatusFilter::all);
}
BENCHMARK(BM_AllSidebarCounts)
    ->Unit(benchmark::kMillisecond)
    ->Arg(kItemCount)
    ->Arg(kLargeItemCount);

// One update-check result written back, as the update checks do it: into its item in place,
// with the views' signal; nothing derived is rebuilt.
void BM_UpdateResultArrives(benchmark::State &state)
{
    ResultList results;
    results.setItems(largeResult(int(state.range(0))));
    benchmark::DoNotOptimize(results.filteredCount());
    const QUuid id = results.items()[0].id;
    int step = 0;
    for (auto _ : state) {
        results.setUpdateResults(
            {{0, id,
              (step++ % 2) ? UpdateCheckResult::checking() : UpdateCheckResult::notChecked()}});
        benchmark::DoNotOptimize(results.filteredCount());
    }
}
BENCHMARK(BM_UpdateResultArrives)
    ->Unit(benchmark::kMillisecond)
    ->Arg(kItemCount)
    ->Arg(kLargeItemCount);

// A finished scan: counterpart keys, urgencies, search texts and the sorted order are
// derived anew, then the visible list and the counts.
void BM_NewScanResult(benchmark::State &state)
{
    ScanCoordinator &coordinator = fixture(state).coordinator;
    const QList<ScanItem> first = largeResult(int(state.range(0)));
    QList<ScanItem> second = largeResult(int(state.range(0)));
    second[0].name += u" 2"_s; // another scan: the derived index no longer serves
    int step = 0;
    for (auto _ : state) {
        coordinator.setItems((step++ % 2) ? first : second);
        benchmark::DoNotOptimize(coordinator.results().filteredCount() +
                                 coordinator.results().needsAttentionCount());
    }
}
BENCHMARK(BM_NewScanResult)->Unit(benchmark::kMillisecond)->Arg(kItemCount);

// The same work split as the app splits it: the derived data prepared on the thread that
// produced the list (the scan's, the cache restore's) ...
void BM_NewScanResultPrepared(benchmark::State &state)
{
    const QList<ScanItem> items = largeResult();
    for (auto _ : state)
        benchmark::DoNotOptimize(PreparedResult::prepare(items, kNameOrder));
}
BENCHMARK(BM_NewScanResultPrepared)->Unit(benchmark::kMillisecond);

// ... and taken over on the UI thread, then the visible list and the counts.
void BM_NewScanResultTakenOver(benchmark::State &state)
{
    ResultList results;
    const QList<ScanItem> first = largeResult();
    QList<ScanItem> second = largeResult();
    second[0].name += u" 2"_s;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PreparedResult prepared =
            PreparedResult::prepare((step++ % 2) ? first : second, kNameOrder);
        state.ResumeTiming();
        results.adopt(std::move(prepared));
        benchmark::DoNotOptimize(results.filteredCount() + results.needsAttentionCount());
    }
}
// Few rounds: each prepares a list first, outside the timing.
BENCHMARK(BM_NewScanResultTakenOver)->Unit(benchmark::kMillisecond)->Iterations(20);

// A folder scan's result taken over by a coordinator that holds the large list: the
// longest time the UI thread does not answer (the longest gap of a 1 ms timer, less the
// interval) from the start of the scan until the tick after its result is in, and the most
// processor time the UI thread spent between two ticks (cpu_stall_ms). The folder
// holds the same package every time (in place of the list's other packages the first
// time), so the new list is as long as the one it replaces and equal to it but for one item.
class FolderChooser : public NoPlatform {
public:
    QStringList chooseFolders(const QString &) override { return {u"/Users/anna/project"_s}; }
};

// The UI thread's processor time so far: unlike the wall-clock gaps it leaves out the time
// the machine's other work kept the thread from running.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Stall {
    double wallMs = 0; // the longest gap between ticks, less the interval
    double cpuMs = 0;  // the most processor time the thread spent between two ticks
};

Stall longestStallOfFolderScan(ScanCoordinator &coordinator)
{
    QEventLoop loop;
    QElapsedTimer sinceTick;
    Stall longest;
    double cpuAtTick = threadCpuMs();
    bool finished = false;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest.wallMs = std::max(longest.wallMs, sinceTick.nsecsElapsed() / 1e6 - 1.0);
        sinceTick.start();
        const double cpu = threadCpuMs();
        longest.cpuMs = std::max(longest.cpuMs, cpu - cpuAtTick);
        cpuAtTick = cpu;
        if (finished)
            loop.quit();
    });
    const QMetaObject::Connection done =
        QObject::connect(&coordinator.session(), &ScanSession::isScanningChanged,
                         [&] { finished = !coordinator.session().isScanning(); });
    QTimer::singleShot(0, &loop, [&] { coordinator.scanFolders(); });
    sinceTick.start();
    ticks.start();
    loop.exec();
    QObject::disconnect(done);
    return longest;
}

void BM_FolderScanLongestStall(benchmark::State &state)
{
    FolderChooser platform;
    ScanCoordinatorSetup setup;
    setup.launchArguments = {};
    setup.scan = [](const ScanOptions &, const ScanLocations &, std::stop_token,
                    const ScanProgressCallback &) {
        ScanItem package;
        package.name = u"numfast"_s;
        package.kind = ItemKind::package;
        package.status = CompatibilityStatus::needsRosetta;
        package.path = u"/Users/anna/project/numfast"_s;
        return QList<ScanItem>{package};
    };
    ScanCoordinator coordinator(ScanCacheStore(std::nullopt), platform, std::move(setup));
    coordinator.setItems(largeResult(int(state.range(0))));
    longestStallOfFolderScan(coordinator); // the package joins the list
    double cpuMs = 0;
    for (auto _ : state) {
        const Stall stall = longestStallOfFolderScan(coordinator);
        state.SetIterationTime(stall.wallMs / 1000.0);
        cpuMs += stall.cpuMs;
    }
    state.counters["cpu_stall_ms"] = cpuMs / double(state.iterations());
    const QList<ScanItem> &items = coordinator.results().items();
    if (std::none_of(items.begin(), items.end(),
                     [](const ScanItem &item) { return item.name == u"numfast"; }))
        state.SkipWithError("the folder scan's package is not in the list");
}
BENCHMARK(BM_FolderScanLongestStall)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Arg(kItemCount)
    ->Arg(kLargeItemCount);

// One update result written back while a folder scan runs (its scan waits until the result
// is in): the same write as BM_UpdateResultArrives, with the scan under way.
void BM_UpdateResultDuringFolderScan(benchmark::State &state)
{
    auto written = std::make_shared<std::binary_semaphore>(0);
    ScanSessionSetup setup;
    setup.scan = [written](const ScanOptions &, const ScanLocations &, std::stop_token,
                           const ScanProgressCallback &) {
        written->acquire();
        return QList<ScanItem>{};
    };
    ResultList results;
    ScanSession session(results, ScanCacheStore(std::nullopt), std::move(setup));
    results.setItems(largeResult(int(state.range(0))));
    const QUuid id = results.items()[0].id;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session.startScan({u"/Users/anna/project"_s});
        QThread::msleep(5); // the scan is under way
        state.ResumeTiming();
        results.setUpdateResults(
            {{0, id,
              (step++ % 2) ? UpdateCheckResult::checking() : UpdateCheckResult::notChecked()}});
        state.PauseTiming();
        written->release();
        QEventLoop loop;
        const QMetaObject::Connection done =
            QObject::connect(&session, &ScanSession::isScanningChanged, &loop, &QEventLoop::quit);
        if (session.isScanning())
            loop.exec();
        QObject::disconnect(done);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UpdateResultDuringFolderScan)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Arg(kItemCount)
    ->Arg(kLargeItemCount);

// The console's table, then each case at the larger size against the same case at 20,000
// items (medians when repetitions are asked for).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.function_name;
            const std::string size = run.run_name.args;
            if (size.empty())
                continue;
            m_times[name][size] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-34s %12s %12s %8s\n", "case", "20000 (ms)", "100000 (ms)", "ratio");
        for (const auto &[name, sizes] : m_times) {
            const auto small = sizes.find(std::to_string(kItemCount));
            const auto large = sizes.find(std::to_string(kLargeItemCount));
            if (small == sizes.end() || large == sizes.end())
                continue;
            std::printf("%-34s %12.4f %12.4f %8.2f\n", name.c_str(), small->second, large->second,
                        large->second / small->second);
        }
        QFile load(u"/proc/loadavg"_s);
        if (load.open(QIODevice::ReadOnly))
            std::printf("load average: %s\n", load.readAll().trimmed().constData());
    }

private:
    std::map<std::string, std::map<std::string, double>> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // the stability log goes to a test folder
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
