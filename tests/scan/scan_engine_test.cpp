/*
 * Runs whole scans over small volumes built in temporary folders and checks the items, their order
 * and the progress reports. Most tests fill a volume, pass it to scanOnThread and examine the
 * Recorded result after the scan thread has ended. Many repeat the scan on the same volume with
 * one worker and with four, because the number of workers must not change the outcome. Other tests
 * call discoverCandidates or sortForDisplay directly, to check finding and sorting apart from the
 * analysis. opensDuring wraps a scan to watch through inotify which files it opens, so this code
 * needs Linux.
 */
#include "scan/scan_engine.h"

#include "support/qt_printers.h"
#include "support/volume_builder.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace archvane {
namespace {

using test::TempDir;
using test::VolumeBuilder;

// The phases' keys (the German texts).
const char *const kBundlePhase = "Analysiere Programme \u2026";
const char *const kComponentPhase = "Analysiere Dienste & Tools \u2026";
const char *const kDone = "Fertig";

// The values are positional and follow the order in which ScanOptions declares its members. Tests
// start from this and switch on the one group they want.
ScanOptions nothing() { return {false, false, false, false, false, false}; }

// What one scan left behind. reportedFromScanThread starts as true and is combined with &= for
// each report, so a single report from another thread makes it false for good; with no reports at
// all it stays true.
struct Recorded {
    QList<ScanItem> items;
    QList<ScanProgress> reports;
    bool reportedFromScanThread = true;
};

// One thread inspecting bundles, and several: the results and reports are the same.
constexpr int kWorkerCounts[] = {1, 4};

// Runs the scan on its own thread, as the coordinator does.
Recorded scanOnThread(const ScanOptions &options, const ScanLocations &locations,
                      std::stop_source stop = {}, const ScanEngine::ObjectCallback &after = {},
                      int workers = 1)
{
    // Filled by the worker thread and read by the caller after the join, so it needs no lock.
    Recorded recorded;
    std::jthread worker([&] {
        const auto scanThread = std::this_thread::get_id();
        // stop was passed by value, but copies of a stop_source share one stop state. A
        // request_stop() on the caller's copy, for instance from inside the after callback,
        // therefore reaches this token.
        recorded.items = ScanEngine::scan(
                             options, locations, stop.get_token(),
                             [&](const ScanProgress &progress) {
                                 recorded.reports.append(progress);
                                 // Compares with the id taken at the start of the scan thread.
                                 // With four workers this shows that reports are passed on by the
                                 // scan thread and not sent by the workers themselves.
                                 recorded.reportedFromScanThread &=
                                     std::this_thread::get_id() == scanThread;
                             },
                             after, workers)
                             .items;
    });
    // The explicit join makes sure that recorded is complete before it is returned. Left to its
    // destructor, the jthread would be joined only after the return statement had been evaluated.
    worker.join();
    return recorded;
}

// Keeps the order of the items. Tests that care about the order compare the list directly, the
// others sort it first.
QStringList names(const QList<ScanItem> &items)
{
    QStringList list;
    for (const ScanItem &item : items)
        list.append(item.name);
    return list;
}

ScanLocations volumeAt(const TempDir &dir) { return {dir.path(), std::nullopt}; }

TEST(ScanEngineProgressTest, ReportsInStepsOfFiveAndTenAndEndsWithDone)
{
    struct Case {
        int bundles;
        int components;
        QList<ScanProgress> expected;
    };
    // In the last case the total is 12 + 25 = 37 from the first report on. Bundles report at 5 and
    // 10; the twelfth gives no report, as it is neither a multiple of five nor the end of the
    // scan. Components then report at multiples of ten of the common count, so at 20 and 30, and
    // at 37 because it is the last object. With 3 bundles and nothing else, 3 is the last object
    // and is reported too.
    const Case cases[] = {
        {0, 0, {{kBundlePhase, 0, 0}, {kDone, 0, 0}}},
        {3, 0, {{kBundlePhase, 0, 3}, {kBundlePhase, 3, 3}, {kDone, 3, 3}}},
        {12,
         25,
         {{kBundlePhase, 0, 37},
          {kBundlePhase, 5, 37},
          {kBundlePhase, 10, 37},
          {kComponentPhase, 20, 37},
          {kComponentPhase, 30, 37},
          {kComponentPhase, 37, 37},
          {kDone, 37, 37}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bundles);
        TempDir dir;
        VolumeBuilder volume(dir);
        volume.folder("Applications");
        // Empty folders are enough: the item count checked below shows that a bundle without any
        // contents is still listed.
        for (int k = 0; k < c.bundles; ++k)
            volume.folder(QStringLiteral("Applications/App %1.app").arg(k));
        // Scripts are no items but count as finished objects.
        for (int k = 0; k < c.components; ++k)
            volume.script(QStringLiteral("usr/local/bin/tool%1").arg(k));
        for (const int workers : kWorkerCounts) {
            SCOPED_TRACE(workers);
            const Recorded run = scanOnThread({}, volumeAt(dir), {}, {}, workers);
            EXPECT_EQ(run.reports, c.expected);
            EXPECT_TRUE(run.reportedFromScanThread);
            EXPECT_EQ(run.items.size(), c.bundles);
        }
    }
}

// The volume does hold an app and a tool, so the total of 0 shows that groups switched off are not
// even counted. The opening and the closing report come all the same.
TEST(ScanEngineProgressTest, AllGroupsOffGiveAnEmptyResult)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    volume.application("Applications/App.app", "arm64");
    volume.machO("usr/local/bin/tool", "arm64");
    const Recorded run = scanOnThread(nothing(), volumeAt(dir));
    EXPECT_TRUE(run.items.isEmpty());
    EXPECT_EQ(run.reports, (QList<ScanProgress>{{kBundlePhase, 0, 0}, {kDone, 0, 0}}));
}

void expectSevenSortedItems(const Recorded &run, int finished);

TEST(ScanEngineCancelTest, StopAfterTheSeventhBundleReturnsSevenSortedItems)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    // Odd numbers are Intel and even ones arm64, so the seven items can hold both statuses and the
    // sorting has something to do. The padding to two digits makes the order by name the order by
    // number.
    for (int k = 1; k <= 20; ++k)
        volume.application(
            QStringLiteral("Applications/App %1.app").arg(k, 2, 10, QLatin1Char('0')),
            k % 2 ? "x86_64" : "arm64");
    // Never reached, as the scan stops among the bundles, but counted: it makes the total 21.
    volume.machO("usr/local/bin/tool", "x86_64");
    for (const int workers : kWorkerCounts) {
        SCOPED_TRACE(workers);
        // New for each round, because a stop request cannot be taken back and would end the second
        // scan at once.
        std::stop_source stop;
        int finished = 0;
        // The callback runs after each finished object with the count so far. Since finished keeps
        // the latest count, a value of 7 at the end also shows that no call came after the stop.
        const Recorded run = scanOnThread(
            {}, volumeAt(dir), stop,
            [&](int completed) {
                finished = completed;
                if (completed == 7)
                    stop.request_stop();
            },
            workers);
        expectSevenSortedItems(run, finished);
    }
}

void expectSevenSortedItems(const Recorded &run, int finished)
{
    // Bundles that other workers had started are finished but not handed back.
    EXPECT_EQ(finished, 7);
    // An ASSERT leaves only this helper, not the test that calls it, so the next worker count is
    // still tried.
    ASSERT_EQ(run.items.size(), 7);
    for (const ScanProgress &report : run.reports)
        EXPECT_STRNE(report.phase, kDone);
    // Seven bundles were finished, but the last step of five was 5 and the next would have been
    // 10. A cancelled scan adds no closing report.
    EXPECT_EQ(run.reports.last(), (ScanProgress{kBundlePhase, 5, 21}));
    // Sorted as a full result: needs Rosetta before native, then by name.
    for (qsizetype k = 1; k < run.items.size(); ++k) {
        // Checks neighbours only. Within one status the names must rise strictly, which works
        // because no two are equal. Where the status changes, the earlier item must be the one
        // that needs Rosetta, so a native item before an Intel one fails.
        const ScanItem &previous = run.items[k - 1];
        const ScanItem &item = run.items[k];
        if (previous.status == item.status)
            EXPECT_LT(previous.name.compare(item.name, Qt::CaseInsensitive), 0);
        else
            EXPECT_EQ(previous.status, CompatibilityStatus::needsRosetta);
    }
}

void expectEachListedOnce(const TempDir &dir, const Recorded &run);

// Objects that several paths lead to: links, two launch lists naming one program.
void buildDuplicates(const TempDir &dir)
{
    VolumeBuilder volume(dir);
    volume.application("Applications/Utilities/Console.app", "arm64"); // found twice
    volume.application("Applications/Real.app", "x86_64");
    // The app is expected under its real name and path, not as "Alias".
    volume.link("Applications/Alias.app", "/Applications/Real.app"); // absolute, inside the volume
    volume.machO("opt/tools/real-tool", "x86_64");
    // Two links in different tool folders lead to one program. The one in usr/local/bin is found
    // first and gives the item its name and path; "second" must not appear.
    volume.link("usr/local/bin/first", "/opt/tools/real-tool");
    volume.link("opt/homebrew/bin/second", "../../tools/real-tool");
    volume.machO("usr/local/bin/shared", "arm64");
    // Names a program that is also found as a command line tool. Tools come before launch
    // services, so the item stays a tool called "shared" and the label is not used.
    volume.propertyList("Library/LaunchDaemons/shared.plist",
                        "<key>Program</key><string>/usr/local/bin/shared</string>"
                        "<key>Label</key><string>com.example.shared</string>");
    volume.machO("usr/local/libexec/own", "x86_64"); // lld signs arm64 files ad hoc
    volume.propertyList("Library/LaunchDaemons/own.plist",
                        "<key>Program</key><string>/usr/local/libexec/own</string>"
                        "<key>Label</key><string>com.example.own</string>");
    // Agents come before daemons: this unlabelled one wins and is named after the file.
    volume.propertyList("Library/LaunchAgents/own-again.plist",
                        "<key>Program</key><string>/usr/local/libexec/own</string>");
}

// Nine ways lead to five objects: Console by two searches, Real directly and by a link, the tool
// by two links, shared as tool and as service, and own by two launch lists, of which just one may
// count for it.
TEST(ScanEngineDuplicatesTest, EachObjectIsListedOnceFirstFindingWins)
{
    TempDir dir;
    buildDuplicates(dir);

    for (const int workers : kWorkerCounts) {
        SCOPED_TRACE(workers);
        expectEachListedOnce(dir, scanOnThread({}, volumeAt(dir), {}, {}, workers));
    }
}

void expectEachListedOnce(const TempDir &dir, const Recorded &run)
{
    QStringList listed = names(run.items);
    listed.sort();
    // Must hold for the checks below to mean anything: each branch is chosen by name, so an item
    // that was missing would skip its branch unnoticed.
    EXPECT_EQ(listed, (QStringList{"Console", "Real", "first", "own", "shared"}));
    for (const ScanItem &item : run.items) {
        SCOPED_TRACE(item.name.toStdString());
        if (item.name == QLatin1String("first")) {
            EXPECT_EQ(item.path, dir.file("usr/local/bin/first"));     // the link's own path
            EXPECT_EQ(item.status, CompatibilityStatus::needsRosetta); // the target's analysis
        } else if (item.name == QLatin1String("shared")) {
            EXPECT_EQ(item.kind, ItemKind::commandLineTool);
        } else if (item.name == QLatin1String("own")) {
            // The name "own" comes from the program's file, as the winning launch list has no
            // label. With "com.example.own" the daemon's list would have won.
            EXPECT_EQ(item.kind, ItemKind::launchService);
            EXPECT_EQ(item.updateSource, UpdateSource::unsigned_);
            EXPECT_FALSE(item.vendor || item.teamIdentifier);
        } else if (item.name == QLatin1String("Console")) {
            EXPECT_EQ(item.path, dir.file("Applications/Utilities/Console.app"));
        } else if (item.name == QLatin1String("Real")) {
            EXPECT_EQ(item.path, dir.file("Applications/Real.app"));
        }
    }
}

// Each app's texts are read from its own property list, yet the items of one maker hold its
// name, and equal versions and slice lists, once.
TEST(ScanEngineSharingTest, EqualValuesOfDifferentItemsAreHeldOnce)
{
    TempDir dir;
    const VolumeBuilder volume(dir);
    for (const char *name : {"First", "Second"}) {
        const QString app = QStringLiteral("Applications/%1.app").arg(QLatin1String(name));
        volume.propertyList(app + u"/Contents/Info.plist"_qs,
                            QStringLiteral("<key>CFBundleExecutable</key><string>%1</string>"
                                           "<key>CFBundleIdentifier</key>"
                                           "<string>com.example.%1</string>"
                                           "<key>CFBundleShortVersionString</key>"
                                           "<string>2.5</string>")
                                .arg(QLatin1String(name)));
        // The executable is named after the app, to match CFBundleExecutable in its property list.
        volume.machO(app + u"/Contents/MacOS/"_qs + QLatin1String(name), u"x86_64"_qs);
    }
    const Recorded run = scanOnThread({}, volumeAt(dir));
    ASSERT_EQ(run.items.size(), 2);
    const ScanItem &first = run.items[0];
    const ScanItem &second = run.items[1];
    // Guards the dereferences of the first item below; the version's text is then checked so that
    // sharing is tested on the value that was really read.
    ASSERT_TRUE(first.vendor && first.version);
    EXPECT_EQ(*first.version, u"2.5"_qs);
    // Compares addresses, not texts. Equal addresses are possible only if both fields refer to one
    // stored string; two separate copies of the same text would fail here.
    EXPECT_EQ(&*first.vendor, &*second.vendor);
    EXPECT_EQ(&*first.version, &*second.version);
    // constData() does not detach a QList, so equal pointers mean that both lists still share one
    // block of memory.
    EXPECT_EQ(first.architecture.architectures.constData(),
              second.architecture.architectures.constData());
}

// How often each of the files was opened, as the kernel reports it, while run runs.
QList<int> opensDuring(const QStringList &files, const std::function<void()> &run)
{
    // Non-blocking, so that the read loop below ends once the queue is empty; a blocking read
    // would wait there for the next event.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watcher, 0);
    QList<int> watches;
    // The watches must exist before run starts. Each belongs to the file itself and not to its
    // path, so opening it through a link is noticed too. The descriptors are kept in the order of
    // files, which lets a position in one list serve for the other; the files must differ, since a
    // file added twice gets the same descriptor again.
    for (const QString &file : files)
        watches.append(::inotify_add_watch(watcher, QFile::encodeName(file).constData(), IN_OPEN));
    run();
    QList<int> opens(files.size(), 0);
    // Aligned for inotify_event because the bytes are read in place through a pointer to that
    // type.
    alignas(inotify_event) char buffer[4096];
    // One read can deliver several events, so the inner loop goes through all that arrived before
    // the next read.
    for (ssize_t got; (got = ::read(watcher, buffer, sizeof buffer)) > 0;) {
        for (ssize_t offset = 0; offset < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            if (const qsizetype index = watches.indexOf(event->wd); index >= 0)
                ++opens[index];
            // Events vary in length: the fixed part is followed by len bytes of name, and leaving
            // them out would put the next event at the wrong place.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watcher);
    return opens;
}

// The volume is built before the watching begins, so opening files to write them is not seen. Each
// of the four files can be reached in more than one way, yet one open event is expected for each.
TEST(ScanEngineDuplicatesTest, EachFileIsOpenedOncePerScan)
{
    TempDir dir;
    buildDuplicates(dir);
    VolumeBuilder volume(dir);
    // A formula's tool, and the link to it that is the formula's too.
    volume.folder("usr/local/Homebrew");
    volume.machO("usr/local/Cellar/wget/1.21/bin/wget", "x86_64");
    volume.link("usr/local/bin/wget", "../Cellar/wget/1.21/bin/wget");
    // Reached by two links, two launch lists, and a tool folder of its own.
    const QStringList files{dir.file("opt/tools/real-tool"), dir.file("usr/local/bin/shared"),
                            dir.file("usr/local/libexec/own"),
                            dir.file("usr/local/Cellar/wget/1.21/bin/wget")};
    for (const int workers : kWorkerCounts) {
        SCOPED_TRACE(workers);
        Recorded run;
        EXPECT_EQ(
            opensDuring(files, [&] { run = scanOnThread({}, volumeAt(dir), {}, {}, workers); }),
            (QList<int>{1, 1, 1, 1}));
        // The five objects of buildDuplicates and wget, which counts once although it lies in the
        // Cellar and is linked from usr/local/bin.
        EXPECT_EQ(run.items.size(), 6);
    }
}

TEST(ScanEngineRobustnessTest, FifosInsideBundlesDoNotStopTheScan)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    // Opening a fifo for reading normally waits until someone opens it for writing, which nobody
    // does here. A scan that did so would hang instead of failing an expectation. The bundle must
    // still be listed, under the name of its folder.
    volume.fifo("Applications/Stuck.app/Contents/Info.plist");
    volume.fifo("Applications/Stuck.app/Contents/MacOS/Stuck");
    volume.application("Applications/After.app", "arm64");
    const Recorded run = scanOnThread({}, volumeAt(dir));
    QStringList listed = names(run.items);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"After", "Stuck"}));
}

TEST(ScanEngineDiscoveryTest, GroupsComeInOrderWithTheirKinds)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    volume.folder("Applications/A.app");
    volume.folder("System/Applications/S.app");
    volume.folder("Library/Audio/Plug-Ins/VST3/P.vst3");
    volume.folder("Library/PreferencePanes/E.prefPane");
    volume.machO("usr/local/bin/t", "arm64");
    volume.machO("usr/local/libexec/d", "arm64");
    volume.propertyList("Library/LaunchDaemons/d.plist",
                        "<key>Program</key><string>/usr/local/libexec/d</string>");
    ScanOptions everything;
    everything.includeSystemApps = true;
    const ScanVolume scanned(volumeAt(dir));
    const auto at = [&dir](const char *path) { return nativePath(dir.file(path)); };
    // The folders walked by one thread or by several: the same candidates in the same order.
    for (const int threads : kWorkerCounts) {
        SCOPED_TRACE(threads);
        const ScanCandidates found = discoverCandidates(everything, scanned, nullptr, threads);
        // Compared as lists, so the order counts: applications, system applications, audio
        // plug-ins, then extensions.
        EXPECT_EQ(found.bundles,
                  (QList<BundleCandidate>{
                      {at("Applications/A.app"), ItemKind::application},
                      {at("System/Applications/S.app"), ItemKind::application},
                      {at("Library/Audio/Plug-Ins/VST3/P.vst3"), ItemKind::audioPlugin},
                      {at("Library/PreferencePanes/E.prefPane"), ItemKind::systemExtension}}));
        // Tools come before launch services. Which of the two finds a shared program first depends
        // on this order.
        EXPECT_EQ(found.components,
                  (QList<ComponentCandidate>{
                      {at("usr/local/bin/t"), ItemKind::commandLineTool, std::nullopt, false,
                       at("usr/local/bin/t")},
                      {at("usr/local/libexec/d"), ItemKind::launchService, QStringLiteral("d")}}));
        EXPECT_TRUE(found.unreadableFolders.isEmpty());
    }

    ScanOptions systemOnly = nothing();
    // A.app lies on the volume as well, so a single bundle means that only the system's app was
    // found.
    systemOnly.includeSystemApps = true; // independent of the applications group
    EXPECT_EQ(discoverCandidates(systemOnly, scanned).bundles.size(), 1);
}

// Sets just what the sort test looks at; the path serves to tell apart two items whose names are
// equal when case is ignored.
ScanItem item(const char *name, CompatibilityStatus status, const char *path = "")
{
    ScanItem result;
    result.name = QString::fromUtf8(name);
    result.status = status;
    result.path = QString::fromUtf8(path);
    return result;
}

// A launch service that runs an app's own program is that app; one that runs an agent app
// kept outside the application folders (as vendors keep them in /Library/Application Support)
// is an item of its own, not missed.
TEST(ScanEngineDiscoveryTest, AServiceInsideABundleIsTheBundlesOnlyWhenTheBundleIsListed)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    volume.application("Applications/Sync.app", "arm64");
    volume.application("Library/Application Support/Vendor/Agent.app", "x86_64");
    volume.propertyList("Library/LaunchDaemons/com.example.sync.plist",
                        "<key>Program</key><string>/Applications/Sync.app/Contents/MacOS/Sync"
                        "</string><key>Label</key><string>com.example.sync</string>");
    volume.propertyList(
        "Library/LaunchAgents/com.vendor.agent.plist",
        "<key>ProgramArguments</key><array><string>/Library/Application Support/Vendor/"
        "Agent.app/Contents/MacOS/Agent</string></array><key>Label</key>"
        "<string>com.vendor.agent</string>");
    for (const int workers : kWorkerCounts) {
        SCOPED_TRACE(workers);
        const Recorded run = scanOnThread({}, volumeAt(dir), {}, {}, workers);
        // The order of the result itself, not sorted here: the agent needs Rosetta and so comes
        // before the native app. "com.example.sync" is absent because its program belongs to the
        // listed Sync.app.
        ASSERT_EQ(names(run.items), (QStringList{"com.vendor.agent", "Sync"}));
        EXPECT_EQ(run.items[0].kind, ItemKind::launchService);
        EXPECT_EQ(run.items[0].status, CompatibilityStatus::needsRosetta);
        // The path is that of the program the launch list names, the first entry of its
        // ProgramArguments, and not that of Agent.app around it.
        EXPECT_EQ(run.items[0].path,
                  dir.file("Library/Application Support/Vendor/Agent.app/Contents/MacOS/Agent"));
        EXPECT_EQ(run.items[1].kind, ItemKind::application);
    }
}

TEST(ScanEngineSortTest, StatusOrderThenNameIgnoringCaseStable)
{
    using S = CompatibilityStatus;
    // Given out of order in status and name, with "/first" before "/second" for the pair that
    // differs only in case.
    QList<ScanItem> items{item("zoom", S::native),
                          item("Zebra", S::native),
                          item("Alpha", S::native),
                          item("Beta", S::unknown),
                          item("Same", S::needsRosetta, "/first"),
                          item("Old", S::incompatible),
                          item("same", S::needsRosetta, "/second"),
                          item("Ärger", S::native),
                          item("apple", S::needsRosetta)};
    // The current locale's order: in German, Ä sorts with A.
    const QLocale previous;
    // The default locale applies to the whole process. It is saved before the change and put back
    // right after sorting, so that other tests do not run with German rules.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    sortForDisplay(items);
    QLocale::setDefault(previous);
    // Incompatible comes first, then needsRosetta, unknown and native. Among the native items
    // "Ärger" stands between "Alpha" and "Zebra"; by character codes it would come last, after
    // "zoom".
    EXPECT_EQ(names(items), (QStringList{"Old", "apple", "Same", "same", "Beta", "Alpha", "Ärger",
                                         "Zebra", "zoom"}));
    EXPECT_EQ(items[2].path, QStringLiteral("/first")); // equal names keep their order
}

} // namespace
} // namespace archvane
