// Time to inspect one bundle with 5000 small files: all Mach-O (4000 analysed, the rest
// only measured) or all text (one 4-byte read each). Run the release build:
//   ./build/release/bench/archvane-bench-bundle_inspection
#include "scan/bundle_inspector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFiles = 5000;

// A 64-bit x86_64 Mach-O header and nothing else: enough for the header analysis.
QByteArray intelHeader()
{
    QByteArray bytes(32, '\0');
    qToLittleEndian<quint32>(0xFEEDFACF, bytes.data());
    qToLittleEndian<quint32>(0x01000007, bytes.data() + 4);
    qToLittleEndian<quint32>(3, bytes.data() + 8);
    return bytes;
}

QString makeBundle(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString bundle = dir.path() + QStringLiteral("/Big.bundle");
    for (int i = 0; i < kFiles; ++i) {
        const QString folder = bundle + QStringLiteral("/Contents/Resources/%1").arg(i % 50);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/file%1").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
    }
    return bundle;
}

void inspect(benchmark::State &state, const QByteArray &content)
{
    QTemporaryDir dir;
    const QString bundle = makeBundle(dir, content);
    if (bundle.isEmpty()) {
        state.SkipWithError("cannot build the bundle");
        return;
    }
    for (auto _ : state) {
        const archvane::ScanItem item = archvane::inspectBundle(bundle, archvane::ItemKind::other);
        benchmark::DoNotOptimize(item);
    }
    state.counters["files"] = kFiles;
    state.counters["files/s"] = benchmark::Counter(double(kFiles) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_InspectBundle5000MachO(benchmark::State &state) { inspect(state, intelHeader()); }
void BM_InspectBundle5000Text(benchmark::State &state) { inspect(state, QByteArray(64, 'x')); }

} // namespace

BENCHMARK(BM_InspectBundle5000MachO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectBundle5000Text)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
