// Cache save and load, each against its reference in the same rounds (an atomic write of
// the same bytes, a simdjson parse of the same text), the three report builders and the
// inventory for a large scan result.
#include "cached_scan_result.h"
#include "persistence/inventory.h"
#include "persistence/report_export.h"
#include "persistence/scan_cache_store.h"
#include "platform/output_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <simdjson.h>
#include <unistd.h>

namespace {

using namespace archvane;

constexpr int kItems = 20000;

const QList<ScanItem> &items()
{
    static const QList<ScanItem> list = bench::cachedScanResult(kItems);
    return list;
}

const QDateTime kScannedAt = QDateTime::fromSecsSinceEpoch(1767607200, Qt::UTC);

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The reference of a save: the same bytes written to a new file in the same folder,
// flushed to disk and renamed over the old one.
bool writeAtomicallyByHand(const QString &path, const QByteArray &bytes)
{
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".reference"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size() &&
        ::fsync(fd) == 0;
    ::close(fd);
    return written && ::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0;
}

// Each round saves once and writes the same bytes once, so both see the same machine.
void CacheSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Archvane/scan-cache-v1.json");
    const ScanCacheStore store(file);
    store.save(items(), ScanOptions(), kScannedAt);
    const QByteArray bytes = encodeSnapshot({1, kScannedAt, ScanOptions(), items()});
    double save = 0;
    double write = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        store.save(items(), ScanOptions(), kScannedAt);
        const double saved = secondsSince(start);
        start = Clock::now();
        if (!writeAtomicallyByHand(file, bytes))
            state.SkipWithError("the reference write failed");
        write += secondsSince(start);
        save += saved;
        state.SetIterationTime(saved);
    }
    state.counters["items"] = kItems;
    state.counters["MB"] = bytes.size() / 1e6;
    state.counters["write_ms"] = 1e3 * write / state.iterations();
    state.counters["ratio"] = save / write;
}
BENCHMARK(CacheSave)->Unit(benchmark::kMillisecond)->UseManualTime();

// Each round loads once (read and decode) and parses the same bytes once into a simdjson
// DOM document.
void CacheLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const ScanCacheStore store(dir.path() + QStringLiteral("/Archvane/scan-cache-v1.json"));
    store.save(items(), ScanOptions(), kScannedAt);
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

void CsvReport(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(csvReport(items()));
}
BENCHMARK(CsvReport)->Unit(benchmark::kMillisecond);

void JsonReport(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(jsonReport(items(), kScannedAt));
}
BENCHMARK(JsonReport)->Unit(benchmark::kMillisecond);

void MarkdownReport(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(markdownReport(items(), kScannedAt));
}
BENCHMARK(MarkdownReport)->Unit(benchmark::kMillisecond);

// The inventory as the command-line program writes it: made in memory, then put in place.
void InventoryWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/inventory.sqlite");
    const InventoryFacts facts{QStringLiteral("host"),
                               QStringLiteral("14.5"),
                               QStringLiteral("appleSilicon"),
                               true,
                               kScannedAt,
                               QStringLiteral("1.0.0")};
    for (auto _ : state) {
        const auto database = inventoryDatabase(items(), facts);
        if (!database || !fs::writeOutput(path, *database))
            state.SkipWithError("the inventory was not written");
    }
    state.counters["items"] = kItems;
}
BENCHMARK(InventoryWrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
