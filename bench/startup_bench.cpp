// The desktop app's start: time from the start of the process's main to its first frame
// with and without a cache of 20,000 (then 100,000) items, the time until the cached items
// are on screen, and the peak memory of each and per item; then the UI thread's work after
// a scan of as many items finished: the hand-over of the new list, the frame that shows it (against
// a frame of the same window before), the longest stall, and the table's first frame with the
// new rows with the longest stall up to it. Each figure comes from a fresh process (this program
// started again as its own child, on the offscreen platform or the one --platform names), the
// two start-ups alternating round by round.
//
//   archvane-bench-startup [--rounds N] [--items N]... [--platform xcb] [--after-scan-only]
//   (default 5 rounds, 20000 and 100000 items, offscreen)
#include "cached_scan_result.h"
#include "coordinator/scan_coordinator.h"
#include "persistence/scan_cache_store.h"
#include "settings/preferences.h"
#include "ui/brand.h"
#include "ui/content_view.h"
#include "ui/desktop_platform_actions.h"
#include "ui/results_table_model.h"
#include "ui/results_table_view.h"
#include "ui/toolkit/appearance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace archvane;
using namespace Qt::StringLiterals;

namespace {

// The list size of a child, from its command line.
int listSize = 20000;
// The children's window system (--platform): offscreen, or xcb on a display such as Xvfb.
std::string platform = "offscreen";
using Clock = std::chrono::steady_clock;
// Taken first thing in main: the child's figures count from there.
Clock::time_point processStart;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time of the calling thread.
double threadProcessorMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The child's own peak. Linux starts ru_maxrss after exec at the peak of the image the
// parent's fork copied, so a large parent would show in every child; VmHWM counts this
// program's image only.
long peakRssKilobytes()
{
#ifdef __linux__
    QFile status(u"/proc/self/status"_s);
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
#endif
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Tells the parent one figure per line on standard output.
void report(const char *name, double value)
{
    std::printf("%s %.3f\n", name, value);
    std::fflush(stdout);
}

// Calls done once the window's first frame is painted: after the paint that delivered its
// first paint event (the whole window is painted in one go).
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget &window, std::function<void()> done) : m_done(std::move(done))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_done) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, std::exchange(m_done, {}));
        }
        return false;
    }

private:
    std::function<void()> m_done;
};

// Calls painting each time the widget is about to paint.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget &widget, std::function<void()> painting) : m_painting(std::move(painting))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painting();
        return false;
    }

private:
    std::function<void()> m_painting;
};

// The main window as the app makes it; its scan runs only when the test asks for one.
struct App {
    DesktopPlatformActions actions;
    ScanCoordinator coordinator;
    ContentView window;

    explicit App(ScanFunction scan)
        : coordinator(ScanCacheStore(), actions, setup(std::move(scan))),
          window(coordinator, QApplication::arguments())
    {
    }

    static ScanCoordinatorSetup setup(ScanFunction scan)
    {
        ScanCoordinatorSetup setup;
        setup.launchArguments = {};
        setup.scan = std::move(scan);
        return setup;
    }
};

// A scan that never touches the disk: waits until it is stopped.
QList<ScanItem> idleScan(const ScanOptions &, const ScanLocations &, std::stop_token stop,
                         const ScanProgressCallback &)
{
    while (!stop.stop_requested())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return {};
}

// Child: start like the app; its first frame, and with a cache the frame that shows the
// cached items.
int startChild()
{
    applyLanguageAtStart();
    applyAppearance(storedAppearanceMode());
    installApplicationIcon();
    const bool cached = QFile::exists(*ScanCacheStore::defaultCacheFile());
    App app(idleScan);
    bool framed = false;
    bool filled = !cached;
    const auto exitWhenDone = [&] {
        if (framed && filled)
            QApplication::exit(0);
    };
    FirstPaint first(app.window, [&] {
        report("frame_ms", msSince(processStart));
        framed = true;
        exitWhenDone();
    });
    QObject::connect(&app.coordinator.session(), &ScanSession::isRestoringChanged, &app.window,
                     [&] {
                         app.window.repaint();
                         report("items_ms", msSince(processStart));
                         report("items", app.coordinator.results().items().size());
                         filled = true;
                         exitWhenDone();
                     });
    app.window.show();
    const int code = QApplication::exec();
    report("rss_mb", peakRssKilobytes() / 1024.0);
    return code;
}

// Child: a window without a cache, then two scans of 20,000 items each (the second finds
// the glyphs and symbols of the rows drawn already), and for each what the UI thread does
// once the scan has returned:
// - the hand-over: from the new list's arrival (itemsChanged) to the end of the scan
//   (scanTask none), with everything the views do in answer to the changes;
// - the frame after it: the whole window painted anew, as the new list changes every part;
// - the longest stall: a timer ticks every millisecond on the UI thread, and the longest
//   gap between ticks from the scan's return until the new list is painted is the longest
//   time the UI thread did not answer.
// The reference is the whole window painted anew before the first scan (empty list).
// Beside the stall to the rows, the UI thread's own processor time in the longest gap: on a
// loaded machine the wall time also holds the waits for a core.
int scanChild()
{
    const std::array<QList<ScanItem>, 2> results{bench::cachedScanResult(listSize),
                                                 bench::cachedScanResult(listSize)};
    std::atomic<int> scans = 0;
    std::atomic<bool> returned = false;
    App app([&](const ScanOptions &, const ScanLocations &, std::stop_token,
                const ScanProgressCallback &) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the window settles
        returned = true;
        return results[static_cast<size_t>(scans++)];
    });
    QElapsedTimer sinceTick;
    double longest = 0;
    double longestProcessor = 0;
    double processorAtTick = threadProcessorMs();
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const double gap = sinceTick.nsecsElapsed() / 1e6;
        const double processor = threadProcessorMs();
        sinceTick.start();
        if (returned && gap - 1.0 > longest) {
            longest = gap - 1.0;
            longestProcessor = processor - processorAtTick;
        }
        processorAtTick = processor;
    });
    // The first frame of the table with the new rows: the gap of the tick that follows it
    // (its paint and whatever ran with it) and the longest gap from the scan's return up to it.
    bool rowsPainted = false;
    bool rowsReported = false;
    QElapsedTimer sincePaint;
    FrameWatch rowsFrame(*app.window.resultsTable()->table()->viewport(), [&] {
        if (!returned || rowsPainted || app.window.resultsTable()->model()->rowCount() == 0)
            return;
        rowsPainted = true;
        sincePaint.start();
    });
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (!rowsPainted || rowsReported)
            return;
        rowsReported = true;
        const std::string round = std::to_string(scans.load());
        report(("rows_frame_ms_" + round).c_str(), sincePaint.nsecsElapsed() / 1e6);
        report(("rows_stall_ms_" + round).c_str(), longest);
        report(("rows_stall_cpu_ms_" + round).c_str(), longestProcessor);
    });
    QElapsedTimer handOver;
    QObject::connect(&app.coordinator.results(), &ResultList::itemsChanged, [&] {
        if (!handOver.isValid())
            handOver.start();
    });
    QObject::connect(&app.coordinator.session(), &ScanSession::scanTaskChanged, &app.window, [&] {
        if (app.coordinator.session().scanTask() || !handOver.isValid())
            return;
        const std::string round = std::to_string(scans.load());
        report(("handover_ms_" + round).c_str(), handOver.nsecsElapsed() / 1e6);
        QTimer::singleShot(0, &app.window, [&, round] {
            QElapsedTimer paint;
            paint.start();
            app.window.repaint();
            report(("paint_ms_" + round).c_str(), paint.nsecsElapsed() / 1e6);
            QTimer::singleShot(50, &app.window, [&, round] {
                report(("stall_ms_" + round).c_str(), longest);
                report(("rows_" + round).c_str(), app.window.resultsTable()->model()->rowCount());
                if (scans == 2) {
                    QApplication::exit(0);
                    return;
                }
                returned = false;
                longest = longestProcessor = 0;
                rowsPainted = rowsReported = false;
                handOver.invalidate();
                app.coordinator.scans().startScan();
            });
        });
    });
    QTimer::singleShot(150, &app.window, [&] {
        QElapsedTimer paint;
        paint.start();
        app.window.repaint();
        report("paint_before_ms", paint.nsecsElapsed() / 1e6);
    });
    app.window.show();
    sinceTick.start();
    ticks.start();
    return QApplication::exec();
}

struct Figures {
    std::vector<std::pair<std::string, double>> values;
    double value(const std::string &name) const
    {
        for (const auto &[key, value] : values) {
            if (key == name)
                return value;
        }
        return -1;
    }
};

// Runs this program as a child in mode with the data folder, and reads its figures.
Figures runChild(const char *self, const char *mode, const QString &data, int items)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> environment{"QT_QPA_PLATFORM=" + platform,
                                         "XDG_DATA_HOME=" + data.toStdString(),
                                         "XDG_CONFIG_HOME=" + data.toStdString() + "/config"};
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("XDG_DATA_HOME=") &&
            !text.starts_with("XDG_CONFIG_HOME="))
            environment.push_back(text);
    }
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string count = std::to_string(items);
    char *argv[] = {const_cast<char *>(self), const_cast<char *>("--child"),
                    const_cast<char *>(mode), count.data(), nullptr};
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    Figures figures;
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while (spawned && (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    if (spawned)
        ::waitpid(pid, &status, 0);
    for (const QString &line : QString::fromStdString(text).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ');
        if (parts.size() == 2)
            figures.values.emplace_back(parts[0].toStdString(), parts[1].toDouble());
    }
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QByteArray loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
}

int parent(const char *self, int rounds, int items, bool withStartUps)
{
    listSize = items;
    std::printf("\n%d items, load average %s\n", listSize, loadAverage().constData());
    QTemporaryDir empty;
    QTemporaryDir cached;
    if (!empty.isValid() || !cached.isValid())
        return 1;
    QDir(cached.path()).mkpath(u"Archvane"_s);
    if (!ScanCacheStore(cached.path() + u"/Archvane/scan-cache-v1.json"_s)
             .save(bench::cachedScanResult(listSize), ScanOptions(),
                   QDateTime::fromSecsSinceEpoch(1767607200, Qt::UTC)))
        return 1;

    if (withStartUps) {
        std::printf("%-6s %12s %12s %8s %14s %12s %12s\n", "round", "frame empty", "frame cache",
                    "ratio", "items shown", "rss empty", "rss cache");
        std::vector<double> ratios, emptyFrames, cachedFrames, shown, emptyRss, cachedRss;
        for (int round = 1; round <= rounds; ++round) {
            // The two start-ups alternate which goes first.
            Figures withCache, withoutCache;
            if (round % 2) {
                withoutCache = runChild(self, "start", empty.path(), listSize);
                withCache = runChild(self, "start", cached.path(), listSize);
            } else {
                withCache = runChild(self, "start", cached.path(), listSize);
                withoutCache = runChild(self, "start", empty.path(), listSize);
            }
            if (withCache.value("items") != listSize) {
                std::fprintf(stderr, "the cached start did not show %d items\n", listSize);
                return 1;
            }
            emptyFrames.push_back(withoutCache.value("frame_ms"));
            cachedFrames.push_back(withCache.value("frame_ms"));
            ratios.push_back(cachedFrames.back() / emptyFrames.back());
            shown.push_back(withCache.value("items_ms"));
            emptyRss.push_back(withoutCache.value("rss_mb"));
            cachedRss.push_back(withCache.value("rss_mb"));
            std::printf("%-6d %9.1f ms %9.1f ms %8.2f %11.1f ms %9.1f MB %9.1f MB\n", round,
                        emptyFrames.back(), cachedFrames.back(), ratios.back(), shown.back(),
                        emptyRss.back(), cachedRss.back());
        }
        std::printf("%-6s %9.1f ms %9.1f ms %8.2f %11.1f ms %9.1f MB %9.1f MB\n", "median",
                    median(emptyFrames), median(cachedFrames), median(ratios), median(shown),
                    median(emptyRss), median(cachedRss));
        std::printf("memory per item (peak with the cache less peak without): %.2f KB\n",
                    (median(cachedRss) - median(emptyRss)) * 1024.0 / listSize);
    }
    std::printf("\nafter a scan   %13s %14s %13s %17s %14s %16s %13s\n", "hand-over",
                "frame before", "frame after", "longest stall", "rows frame", "stall to rows",
                "(processor)");
    std::vector<double> paintsBefore;
    std::array<std::vector<double>, 2> handOvers, paints, stalls, rowFrames, rowStalls,
        rowStallsProcessor;
    for (int round = 1; round <= rounds; ++round) {
        const QTemporaryDir fresh; // each scan saves its result into the cache of its folder
        const Figures scan = runChild(self, "scan", fresh.path(), listSize);
        if (scan.value("rows_1") != listSize || scan.value("rows_2") != listSize) {
            std::fprintf(stderr, "the scans did not show %d rows\n", listSize);
            return 1;
        }
        paintsBefore.push_back(scan.value("paint_before_ms"));
        for (size_t which = 0; which < 2; ++which) {
            const std::string suffix = "_" + std::to_string(which + 1);
            handOvers[which].push_back(scan.value("handover_ms" + suffix));
            paints[which].push_back(scan.value("paint_ms" + suffix));
            stalls[which].push_back(scan.value("stall_ms" + suffix));
            rowFrames[which].push_back(scan.value("rows_frame_ms" + suffix));
            rowStalls[which].push_back(scan.value("rows_stall_ms" + suffix));
            rowStallsProcessor[which].push_back(scan.value("rows_stall_cpu_ms" + suffix));
            std::printf("round %d, %s %10.1f ms %11.1f ms %10.1f ms %14.1f ms %11.1f ms %13.1f ms "
                        "%10.1f ms\n",
                        round, which ? "2nd" : "1st", handOvers[which].back(), paintsBefore.back(),
                        paints[which].back(), stalls[which].back(), rowFrames[which].back(),
                        rowStalls[which].back(), rowStallsProcessor[which].back());
        }
    }
    for (size_t which = 0; which < 2; ++which)
        std::printf(
            "median, %s %12.1f ms %11.1f ms %10.1f ms %14.1f ms %11.1f ms %13.1f ms %10.1f ms\n",
            which ? "2nd" : "1st", median(handOvers[which]), median(paintsBefore),
            median(paints[which]), median(stalls[which]), median(rowFrames[which]),
            median(rowStalls[which]), median(rowStallsProcessor[which]));
    std::printf("load average at end: %s\n", loadAverage().constData());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    processStart = Clock::now();
    // A child is the app with its window; the parent needs no window system.
    const std::string mode = argc == 4 && std::string(argv[1]) == "--child" ? argv[2] : "";
    if (!mode.empty()) {
        listSize = std::atoi(argv[3]);
        QApplication application(argc, argv);
        QApplication::setOrganizationName(u"Archvane"_s);
        QApplication::setApplicationName(u"Archvane"_s);
        return mode == "scan" ? scanChild() : startChild();
    }
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rounds(u"rounds"_s, u"Rounds of each measurement."_s, u"N"_s, u"5"_s);
    const QCommandLineOption items(u"items"_s, u"List size (repeatable)."_s, u"N"_s);
    const QCommandLineOption window(u"platform"_s, u"The children's window system."_s, u"NAME"_s,
                                    u"offscreen"_s);
    const QCommandLineOption afterScanOnly(u"after-scan-only"_s, u"Leave out the start-ups."_s);
    parser.addOption(rounds);
    parser.addOption(items);
    parser.addOption(window);
    parser.addOption(afterScanOnly);
    parser.process(application);
    platform = parser.value(window).toStdString();
    QStringList sizes = parser.values(items);
    if (sizes.isEmpty())
        sizes = {u"20000"_s, u"100000"_s};
    for (const QString &size : sizes) {
        if (const int code = parent(argv[0], std::max(1, parser.value(rounds).toInt()),
                                    std::max(1, size.toInt()), !parser.isSet(afterScanOnly));
            code != 0)
            return code;
    }
    return 0;
}
