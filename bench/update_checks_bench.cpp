// "Check all updates" in the app's main window (offscreen platform) with 20,000 items, of
// which N are store items answered by a loopback server in this process (its own thread):
// the longest stall of the UI thread from the request until every result is shown, and the
// total time, each against the same figures for N = 1 in the same round. The rounds
// alternate N = 1, 100, 1000; medians.
//
//   archvane-bench-update_checks [--rounds N] [--items N]   (default 5 rounds, 20,000 items)
#include "cached_scan_result.h"
#include "coordinator/scan_coordinator.h"
#include "persistence/scan_cache_store.h"
#include "settings/endpoints.h"
#include "support/http_test_server.h"
#include "ui/content_view.h"
#include "ui/desktop_platform_actions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

using namespace archvane;
using namespace Qt::StringLiterals;

namespace {

QList<ScanItem> itemsWithStoreItems(int count, int storeItems)
{
    QList<ScanItem> items = bench::cachedScanResult(count);
    const int stride = count / storeItems;
    for (int i = 0; i < count; ++i) {
        items[i].sparkleFeedURL.reset(); // nothing leaves the machine
        items[i].updateSource = i % stride == 0 && i / stride < storeItems
                                    ? UpdateSource::macAppStore
                                    : UpdateSource::developerID;
    }
    return items;
}

// Runs the event loop until done() holds.
void processUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

void processFor(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    processUntil([&] { return elapsed.elapsed() >= milliseconds; });
}

struct Figure {
    double stallMs = 0;
    double totalMs = 0;
};

class Bench {
public:
    Bench()
        : m_coordinator(ScanCacheStore(std::nullopt), m_actions, setup()),
          m_window(m_coordinator, QApplication::arguments())
    {
        m_server.setReply(u"/lookup"_s,
                          test::HttpTestServer::Reply::ok(R"({"results":[{"version":"9.9"}]})"));
        overrideEndpoints(m_server.url(), std::nullopt);
        m_ticks.setTimerType(Qt::PreciseTimer);
        m_ticks.setInterval(1);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            const double gap = m_sinceTick.nsecsElapsed() / 1e6;
            m_sinceTick.start();
            m_longest = std::max(m_longest, gap - 1.0);
        });
        m_window.resize(1200, 800);
        m_window.show();
    }

    Figure run(int items, int storeItems)
    {
        m_coordinator.setItems(itemsWithStoreItems(items, storeItems));
        processFor(300); // the new list is painted and the window settles
        const qsizetype answered = m_server.requests().size() + storeItems;
        QElapsedTimer total;
        m_longest = 0;
        m_sinceTick.start();
        m_ticks.start();
        total.start();
        m_coordinator.updateChecks().checkAllUpdates();
        // Every request answered, then every result written back and shown.
        processUntil([&] { return m_server.requests().size() >= answered; });
        processUntil([&] { return !anyChecking(); });
        const double totalMs = total.nsecsElapsed() / 1e6;
        processFor(50); // the frame that shows the last results
        m_ticks.stop();
        return {m_longest, totalMs};
    }

private:
    // A scan the window may start (a first launch does) never touches the disk and never
    // replaces the list: it waits until it is stopped.
    static ScanCoordinatorSetup setup()
    {
        ScanCoordinatorSetup setup;
        setup.launchArguments = {};
        setup.scan = [](const ScanOptions &, const ScanLocations &, std::stop_token stop,
                        const ScanProgressCallback &) {
            while (!stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return QList<ScanItem>();
        };
        return setup;
    }

    bool anyChecking() const
    {
        const QList<ScanItem> &items = m_coordinator.results().items();
        return std::any_of(items.cbegin(), items.cend(), [](const ScanItem &item) {
            return item.updateResult.kind() == UpdateCheckResult::Case::checking;
        });
    }

    test::HttpTestServer m_server;
    DesktopPlatformActions m_actions;
    ScanCoordinator m_coordinator;
    ContentView m_window;
    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QByteArray loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : "unknown";
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // settings and logs go to a test folder
    QCommandLineParser parser;
    parser.addOption({u"rounds"_s, u"Rounds."_s, u"n"_s, u"5"_s});
    parser.addOption({u"items"_s, u"Items in the list."_s, u"n"_s, u"20000"_s});
    parser.process(app);
    const int rounds = std::max(1, parser.value(u"rounds"_s).toInt());
    const int items = std::max(1000, parser.value(u"items"_s).toInt());

    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each round as it ends
    std::printf("load average at start: %s\n", loadAverage().constData());
    Bench bench;
    const std::array<int, 3> counts{1, 100, 1000};
    std::map<int, std::vector<double>> stalls, totals, stallRatios, totalRatios;
    for (int round = 0; round < rounds; ++round) {
        std::map<int, Figure> figures;
        for (const int count : counts)
            figures[count] = bench.run(items, count);
        for (const int count : counts) {
            stalls[count].push_back(figures[count].stallMs);
            totals[count].push_back(figures[count].totalMs);
            stallRatios[count].push_back(figures[count].stallMs / figures[1].stallMs);
            totalRatios[count].push_back(figures[count].totalMs / figures[1].totalMs);
            std::printf("round %d  N = %4d  longest stall %7.2f ms  total %8.1f ms\n", round + 1,
                        count, figures[count].stallMs, figures[count].totalMs);
        }
    }
    std::printf("\n%d items, medians of %d rounds (ratios per round against N = 1)\n", items,
                rounds);
    std::printf("%6s %18s %10s %14s %10s\n", "N", "longest stall ms", "× N = 1", "total ms",
                "× N = 1");
    for (const int count : counts)
        std::printf("%6d %18.2f %10.2f %14.1f %10.2f\n", count, median(stalls[count]),
                    median(stallRatios[count]), median(totals[count]), median(totalRatios[count]));
    std::printf("goal: longest stall with N = 1000 at most 16 ms\n");
    std::printf("load average at end: %s\n", loadAverage().constData());
    return 0;
}
