// Cache save and load, each against its references in the same rounds (the save against
// writing the same bytes to a new file and renaming it, with and without fsync, its
// encoding alone and its encoding written a piece at a time without fsync against the write
// without fsync; the load against a simdjson parse of the same text), a load stopped halfway
// (against the whole load), the three report builders and the inventory for a large scan result.
#include "cached_scan_result.h"
#include "persistence/inventory.h"
#include "persistence/report_export.h"
#include "persistence/scan_cache_store.h"
#include "platform/output_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <simdjson.h>
#include <stop_token>
#include <thread>
#include <unistd.h>

namespace {

using namespace archvane;

constexpr int kItems = 20000;
constexpr int kLargeItems = 100000;

const QList<ScanItem> &items(int count = kItems)
{
    static std::map<int, QList<ScanItem>> lists;
    auto found = lists.find(count);
    if (found == lists.end())
        found = lists.emplace(count, bench::cachedScanResult(count)).first;
    return found->second;
}

const QDateTime kScannedAt = QDateTime::fromSecsSinceEpoch(1767607200, Qt::UTC);

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A new file in the same folder, its content written to it, flushed to disk when asked and
// renamed over the old one: the save's own steps, without its checks and its lock.
bool replaceByHand(const QString &path, bool flush, const std::function<bool(int fd)> &content)
{
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".reference"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = content(fd) && (!flush || ::fsync(fd) == 0);
    ::close(fd);
    return written && ::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0;
}

// The references of a save: the same bytes written to a new file and renamed over the old
// one, once flushed to disk first (what the save does) and once not (what the encoding is
// compared with: the disk's own time left out).
bool writeAtomicallyByHand(const QString &path, const QByteArray &bytes, bool flush)
{
    return replaceByHand(path, flush, [&bytes](int fd) {
        return ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    });
}

// What a write without fsync left in the page cache goes to the disk before the next step is
// timed: 57 MB left to the kernel's writeback slow the steps after them by a third.
void flushUntimed(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
}

// Each round saves once, encodes once, writes the same bytes twice (with and without fsync)
// and once more encodes them to a new file as the save does, a piece at a time, without
// fsync, so that all five see the same machine. The encoding is the save's own
// (writeSnapshot), its pieces handed to nothing.
void CacheSave(benchmark::State &state)
{
    const QList<ScanItem> &list = items(int(state.range(0)));
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Archvane/scan-cache-v1.json");
    const ScanCacheStore store(file);
    if (!store.save(list, ScanOptions(), kScannedAt)) {
        state.SkipWithError("the cache could not be saved");
        return;
    }
    const CachedScanSnapshot snapshot{1, kScannedAt, ScanOptions(), list};
    const QByteArray bytes = encodeSnapshot(snapshot);
    double save = 0;
    double encode = 0;
    double write = 0;
    double flushedWrite = 0;
    double streamedWrite = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (!store.save(list, ScanOptions(), kScannedAt)) {
            state.SkipWithError("the cache could not be saved");
            break;
        }
        const double saved = secondsSince(start);
        start = Clock::now();
        const auto encoded = writeSnapshot(snapshot, [](QByteArrayView piece) -> Result<void> {
            benchmark::DoNotOptimize(piece.data());
            return {};
        });
        encode += secondsSince(start);
        if (!encoded)
            state.SkipWithError("the encoding failed");
        start = Clock::now();
        if (!writeAtomicallyByHand(file, bytes, false))
            state.SkipWithError("the reference write failed");
        write += secondsSince(start);
        flushUntimed(file);
        start = Clock::now();
        if (!writeAtomicallyByHand(file, bytes, true))
            state.SkipWithError("the reference write failed");
        flushedWrite += secondsSince(start);
        start = Clock::now();
        if (!replaceByHand(file, false, [&snapshot](int fd) {
                return bool(writeSnapshot(snapshot, [fd](QByteArrayView piece) {
                    return fs::writeToDescriptor(fd, piece);
                }));
            }))
            state.SkipWithError("the streamed write failed");
        streamedWrite += secondsSince(start);
        flushUntimed(file);
        save += saved;
        state.SetIterationTime(saved);
    }
    const double rounds = double(state.iterations());
    state.counters["MB"] = bytes.size() / 1e6;
    state.counters["encode_ms"] = 1e3 * encode / rounds;
    state.counters["write_ms"] = 1e3 * write / rounds;
    state.counters["fsync_write_ms"] = 1e3 * flushedWrite / rounds;
    state.counters["save/fsync_write"] = save / flushedWrite;
    state.counters["encode/write"] = encode / write;
    state.counters["streamed/write"] = streamedWrite / write;
}
BENCHMARK(CacheSave)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(kItems)->Arg(kLargeItems);

// Each round loads once (read and decode) and parses the same bytes once into a simdjson
// DOM document.
void CacheLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const ScanCacheStore store(dir.path() + QStringLiteral("/Archvane/scan-cache-v1.json"));
    if (!store.save(items(), ScanOptions(), kScannedAt)) {
        state.SkipWithError("the cache could not be saved");
        return;
    }
    const QByteArray bytes = encodeSnapshot({1, kScannedAt, ScanOptions(), items()});
    const simdjson::padded_string text(bytes.constData(), static_cast<size_t>(bytes.size()));
    double load = 0;
    double parse = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto snapshot = store.load();
        const double loaded = secondsSince(start);
        if (!snapshot || snapshot->items.size() != kItems)
            state.SkipWithError("the cache did not load");
        start = Clock::now();
        {
            simdjson::dom::parser parser;
            simdjson::dom::element root;
            if (parser.parse(text).get(root) != simdjson::SUCCESS)
                state.SkipWithError("the reference parse failed");
            benchmark::DoNotOptimize(root);
        }
        parse += secondsSince(start);
        load += loaded;
        state.SetIterationTime(loaded);
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["items"] = kItems;
    state.counters["parse_ms"] = 1e3 * parse / state.iterations();
    state.counters["ratio"] = load / parse;
}
BENCHMARK(CacheLoad)->Unit(benchmark::kMillisecond)->UseManualTime();

// Quitting while the cache is read: each round loads the 100,000 items once whole, and
// once more with the stop requested halfway through that time; the figure is how long the
// stopped read still takes after the stop, against the whole load.
void CacheLoadStopped(benchmark::State &state)
{
    QTemporaryDir dir;
    const ScanCacheStore store(dir.path() + QStringLiteral("/Archvane/scan-cache-v1.json"));
    if (!store.save(items(kLargeItems), ScanOptions(), kScannedAt)) {
        state.SkipWithError("the cache could not be saved");
        return;
    }
    double whole = 0;
    double afterStop = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (!store.load())
            state.SkipWithError("the cache did not load");
        const double loaded = secondsSince(start);
        whole += loaded;
        std::stop_source quit;
        std::thread reader([&] {
            if (store.load(quit.get_token()))
                state.SkipWithError("a stopped read gave a result");
        });
        std::this_thread::sleep_for(std::chrono::duration<double>(loaded / 2));
        const auto stoppedAt = Clock::now();
        quit.request_stop();
        reader.join();
        const double stopping = secondsSince(stoppedAt);
        afterStop += stopping;
        state.SetIterationTime(stopping);
    }
    state.counters["items"] = kLargeItems;
    state.counters["whole_load_ms"] = 1e3 * whole / state.iterations();
    state.counters["after_stop/whole"] = afterStop / whole;
}
BENCHMARK(CacheLoadStopped)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void CsvReport(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(csvReport(items(), {{}, kScannedAt, QStringList()}));
}
BENCHMARK(CsvReport)->Unit(benchmark::kMillisecond);

void JsonReport(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(jsonReport(items(), {{}, kScannedAt, QStringList()}));
}
BENCHMARK(JsonReport)->Unit(benchmark::kMillisecond);

void MarkdownReport(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(markdownReport(items(), {{}, kScannedAt, QStringList()}));
}
BENCHMARK(MarkdownReport)->Unit(benchmark::kMillisecond);

// The inventory as the command-line program writes it: made in memory, then put in place.
void InventoryWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/inventory.sqlite");
    const InventoryFacts facts{QStringLiteral("14.5"), QStringLiteral("appleSilicon"), true,
                               QStringLiteral("1.0.0"), ScanContext{{}, kScannedAt, QStringList()}};
    for (auto _ : state) {
        const auto database = inventoryDatabase(items(), facts);
        if (!database || !fs::writeOutput(path, *database))
            state.SkipWithError("the inventory was not written");
    }
    state.counters["items"] = kItems;
}
BENCHMARK(InventoryWrite)->Unit(benchmark::kMillisecond);

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
}

} // namespace

int main(int argc, char **argv)
{
    std::printf("load average at start: %s\n", loadAverage().constData());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("load average at end: %s\n", loadAverage().constData());
    return 0;
}
