// Parsing appcast feeds: a typical one (50 releases) and a large one (5000 releases) whose
// items each carry about 4 KB of release notes, as long-lived apps publish them.
#include "updates/appcast.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray feed(int items)
{
    // About 47 bytes repeated 90 times gives 4230 bytes per item. Inside CDATA the tags and the
    // &amp; are plain text to an XML parser, so they add length, not elements.
    const QByteArray notes =
        QByteArray("<li>Fixed a problem &amp; improved speed.</li>\n").repeated(90);
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
                     "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                     "<channel><title>App</title>\n";
    for (int i = 0; i < items; ++i) {
        // 7919 shares no factor with 50 or 5000, so each build number occurs once but out of
        // order, and the newest is not simply first or last. With 50 items the builds run 1000,
        // 1019, 1038, 1007, and the highest, 1049, comes at i = 21.
        const QByteArray build = QByteArray::number(1000 + (i * 7919) % items);
        xml += "<item><title>Version " + build + "</title><description><![CDATA[<ul>" + notes +
               "</ul>]]></description><pubDate>Mon, 01 Jan 2024 10:00:00 +0000</pubDate>"
               "<sparkle:minimumSystemVersion>10.13</sparkle:minimumSystemVersion>"
               "<enclosure url=\"https://example.org/app-" +
               build + ".zip\" sparkle:version=\"" + build + "\" sparkle:shortVersionString=\"1." +
               build + "\" length=\"12345678\" type=\"application/octet-stream\"/></item>\n";
    }
    return xml + "</channel></rss>\n";
}

void BM_LatestEntry(benchmark::State &state)
{
    // Built once before the loop, so the timing covers only latestEntry.
    const QByteArray body = feed(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(archvane::latestEntry(body));
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["feed_MB"] = static_cast<double>(body.size()) / 1e6;
}
BENCHMARK(BM_LatestEntry)->Arg(50)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
