// The face: construction in its order, the parts' changes told through its own signals,
// the log events its parts leave to it, and exports of the whole list.
#include "coordinator_fixture.h"
#include "persistence/report_formats.h"
#include "persistence/scan_cache_store.h"
#include "platform/file_system.h"

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;
using Status = CompatibilityStatus;

// Drives a whole coordinator built by makeCoordinator and checks it from outside: through
// results(), session() and filters(), the log lines, the recorded actions and the files it writes.
// Some tests first save a scan with ScanCacheStore, so that the coordinator finds something to
// restore; others hand a list in with setItems. Restoring and scanning finish later than the call
// that begins them, so the tests that watch them wait with waitUntil before they check the
// outcome. The fixed time below marks what came from the cache file.
const QDateTime kScannedAt = QDateTime(QDate(2026, 1, 5), QTime(10, 15, 30), Qt::UTC);

TEST_F(CoordinatorTest, startsEmptyWithoutCacheAndLogsInit)
{
    // Has to be set before the coordinator is built, because the session asks for the access when
    // it is constructed.
    fullDiskAccess = false;
    const auto coordinator = makeCoordinator();
    EXPECT_TRUE(coordinator->results().items().isEmpty());
    EXPECT_FALSE(coordinator->session().hasScannedOnce());
    EXPECT_FALSE(coordinator->session().lastScanDate());
    EXPECT_FALSE(coordinator->session().isScanning());
    EXPECT_FALSE(coordinator->session().progress());
    EXPECT_EQ(coordinator->session().options(), ScanOptions());
    EXPECT_EQ(coordinator->results().statusFilter(), StatusFilter::all);
    EXPECT_FALSE(coordinator->session().hasFullDiskAccess());

    const QList<LogLine> lines = logLines(1);
    // An assertion rather than an expectation: lines[0] below would be out of range on an empty
    // list.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].event, u"coordinator_init");
    // An unset kind or vendor filter is written as "none", not left out. The whole map is
    // compared, so an extra or missing detail fails the test as well.
    const QMap<QString, QString> expected{
        {u"items"_s, u"0"_s},           {u"filtered"_s, u"0"_s},
        {u"statusFilter"_s, u"all"_s},  {u"kindFilter"_s, u"none"_s},
        {u"vendorFilter"_s, u"none"_s}, {u"isScanning"_s, u"false"_s}};
    EXPECT_EQ(lines[0].details, expected);
}

// The window can show before the cache is read: the file is read on a thread of its own, and
// its scan arrives in the list in one step, in the order of the restore.
TEST_F(CoordinatorTest, restoresTheCachedScanAfterStartingThenLogsInit)
{
    const QList<ScanItem> cached{makeItem(u"Alpha"_s, Status::native),
                                 makeItem(u"Beta"_s, Status::needsRosetta),
                                 makeItem(u"Gamma"_s, Status::unknown)};
    ScanOptions options;
    options.includeSystemApps = true;
    EXPECT_TRUE(ScanCacheStore().save(cached, options, kScannedAt));

    // With false the coordinator comes back while its restore is still pending, which leaves time
    // to connect the handlers below before anything arrives.
    const auto coordinator = makeCoordinator(noArguments(), false);
    EXPECT_TRUE(coordinator->session().isRestoring());
    EXPECT_TRUE(coordinator->results().items().isEmpty());
    EXPECT_FALSE(coordinator->session().hasScannedOnce());
    // Both loops append to this one list, so it also records the order between signals of two
    // different objects.
    QStringList changes;
    for (const auto &[signal, name] :
         {std::pair{&ResultList::itemsChanged, u"items"_s},
          std::pair{&ResultList::nativeCounterpartKeysChanged, u"keys"_s}})
        QObject::connect(&coordinator->results(), signal, coordinator.get(),
                         [&changes, name] { changes << name; });
    // A second loop is needed because the pairs of one initializer list must share a type, and a
    // signal of ScanSession has another pointer type than one of ResultList.
    for (const auto &[signal, name] :
         {std::pair{&ScanSession::optionsChanged, u"options"_s},
          std::pair{&ScanSession::hasScannedOnceChanged, u"hasScannedOnce"_s},
          std::pair{&ScanSession::lastScanDateChanged, u"lastScanDate"_s},
          std::pair{&ScanSession::isRestoringChanged, u"isRestoring"_s}})
        QObject::connect(&coordinator->session(), signal, coordinator.get(),
                         [&changes, name] { changes << name; });
    ASSERT_TRUE(waitUntil([&] { return !coordinator->session().isRestoring(); }));
    // isRestoring comes last, so whoever waits for it finds the list, the options and the date
    // already in place. "keys" is connected but absent: none of the three names occurs both as a
    // native and as a Rosetta item, so the counterpart keys stay as they were.
    EXPECT_EQ(changes, (QStringList{u"items"_s, u"options"_s, u"hasScannedOnce"_s,
                                    u"lastScanDate"_s, u"isRestoring"_s}));
    EXPECT_EQ(coordinator->results().items(), cached);
    EXPECT_EQ(coordinator->session().options(), options);
    EXPECT_TRUE(coordinator->session().hasScannedOnce());
    EXPECT_EQ(coordinator->session().lastScanDate(), kScannedAt);
    EXPECT_TRUE(coordinator->session().hasFullDiskAccess());
    const QList<LogLine> lines = logLines(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].event, u"coordinator_init");
    // A count of 3 also shows that the event is written after the restore; written at construction
    // it would say 0, as in the test without a cache.
    EXPECT_EQ(lines[0].details.value(u"items"_s), u"3");
    EXPECT_EQ(lines[0].details.value(u"filtered"_s), u"3");
}

// A result taken while the file is read (here the demo data) is newer than the file.
TEST_F(CoordinatorTest, aResultTakenWhileTheCacheIsReadIsKept)
{
    EXPECT_TRUE(
        ScanCacheStore().save({makeItem(u"Cached"_s, Status::native)}, ScanOptions(), kScannedAt));
    ScanCoordinatorSetup setup = noArguments();
    setup.launchArguments = {u"UITEST_SEED_DATA"_s};
    const auto coordinator = makeCoordinator(setup, false);
    // Called before the first wait: what the read delivers is taken over when the UI thread runs
    // its events again, so the demo data is in the list first.
    coordinator->loadUITestSeedIfRequested();
    ASSERT_TRUE(waitUntil([&] { return !coordinator->session().isRestoring(); }));
    // The cached item is dropped entirely, not merged into the demo data.
    EXPECT_EQ(namesOf(coordinator->results().items()),
              (QStringList{u"Demo Intel App"_s, u"Demo Native App"_s}));
    EXPECT_NE(coordinator->session().lastScanDate(), kScannedAt);
    // The restore still ends with coordinator_init although its content was dropped, and so the
    // event follows that of the seed.
    EXPECT_EQ(eventsOf(logLines(2)),
              (QStringList{u"ui_test_seed_loaded"_s, u"coordinator_init"_s}));
}

// A scan's result the cache cannot hold is shown, and the user is told that the next start
// will not show it; the cached scan stays as it was.
TEST_F(CoordinatorTest, aResultTheCacheCannotHoldIsShownAndTheUserIsTold)
{
    const QList<ScanItem> cached{makeItem(u"Cached"_s, Status::native)};
    EXPECT_TRUE(ScanCacheStore().save(cached, ScanOptions(), kScannedAt));
    const ScanItem one = makeItem(u"Many"_s, Status::needsRosetta);
    ScanCoordinatorSetup setup = noArguments();
    // The scan holds a reference to the item, so the item is declared before the coordinator and
    // outlives it.
    setup.scan = [&one](const ScanOptions &, const ScanLocations &, std::stop_token,
                        const ScanProgressCallback &) {
        // One more than the limit: with a limit of 100000, as the message below names it, the list
        // has 100001 entries. They are copies of one item, as the number alone matters here.
        return QList<ScanItem>(ScanCacheStore::kMaxItems + 1, one);
    };
    const auto coordinator = makeCoordinator(setup);
    coordinator->scans().startScan();
    // Waits for the notice, not for the end of the scan: saving runs on a thread of its own, so
    // its failure can be reported after the list is shown.
    ASSERT_TRUE(waitUntil([&] { return !actions.notices.isEmpty(); }));
    EXPECT_EQ(actions.notices,
              QStringList{u"not kept: Der Scan hat mehr als 100000 Objekte, mehr als der Cache "
                          u"fasst."_s});
    EXPECT_EQ(coordinator->results().items().size(), ScanCacheStore::kMaxItems + 1);
    // Loaded afresh from the file, so this shows that the refused save neither replaced nor
    // damaged the earlier scan.
    const auto stored = ScanCacheStore().load();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->items, cached);
}

TEST_F(CoordinatorTest, notifiesOnlyRealChanges)
{
    const auto coordinator = makeCoordinator();
    // The item passes each filter set below: it is native and so counts as ready, its kind and
    // vendor match, and "alp" finds "Alpha" whatever the case. Otherwise a filter would drop the
    // selection and selectionChanged would come more often.
    const QList<ScanItem> items{
        makeItem(u"Alpha"_s, Status::native, ItemKind::application, std::nullopt, u"Example"_s)};
    EmissionCounter itemsSpy(coordinator->results(), &ResultList::itemsChanged);
    EmissionCounter statusSpy(coordinator->results(), &ResultList::statusFilterChanged);
    EmissionCounter kindSpy(coordinator->results(), &ResultList::kindFilterChanged);
    EmissionCounter vendorSpy(coordinator->results(), &ResultList::vendorFilterChanged);
    EmissionCounter searchSpy(coordinator->results(), &ResultList::searchTextChanged);
    EmissionCounter selectionSpy(coordinator->results(), &ResultList::selectionChanged);
    EmissionCounter optionsSpy(coordinator->session(), &ScanSession::optionsChanged);
    EmissionCounter keysSpy(coordinator->results(), &ResultList::nativeCounterpartKeysChanged);

    // The first round changes each value, the second assigns the same again. A setter that
    // compares before it notifies therefore counts 1, one that does not counts 2.
    for (int round = 0; round < 2; ++round) {
        coordinator->setItems(items); // an equal copy compares equal element by element
        coordinator->filters().setStatusFilter(StatusFilter::ready);
        coordinator->filters().setKindFilter(ItemKind::application);
        coordinator->filters().setVendorFilter(u"Example"_s);
        coordinator->filters().setSearchText(u"alp"_s);
        coordinator->filters().setSelection(items.first().id);
        coordinator->scans().setOptions(ScanOptions());
    }
    EXPECT_EQ(itemsSpy.count(), 1);
    EXPECT_EQ(statusSpy.count(), 1);
    EXPECT_EQ(kindSpy.count(), 1);
    EXPECT_EQ(vendorSpy.count(), 1);
    EXPECT_EQ(searchSpy.count(), 1);
    EXPECT_EQ(selectionSpy.count(), 1);
    EXPECT_EQ(optionsSpy.count(), 2); // options notify on every assignment
    // A single native item has no counterpart that needs Rosetta, so there is no key to tell of.
    EXPECT_EQ(keysSpy.count(), 0);

    // Only a field outside the derived data: the item changed in place, the list stays.
    EmissionCounter updatedSpy(coordinator->results(), &ResultList::itemsUpdated);
    // The copy keeps the id, so the list can recognise it as the same item with one field changed.
    ScanItem changed = items.first();
    changed.updateResult = UpdateCheckResult::checking();
    coordinator->setItems({changed});
    EXPECT_EQ(itemsSpy.count(), 1);
    EXPECT_EQ(updatedSpy.count(), 1);
    EXPECT_EQ(coordinator->results().items().first().updateResult, changed.updateResult);
    // Now a native "Alpha" stands beside an "alpha" that needs Rosetta. Names are matched without
    // regard to case, so the keys change for the first time.
    coordinator->setItems({changed, makeItem(u"alpha"_s, Status::needsRosetta)});
    EXPECT_EQ(keysSpy.count(), 1);
}

TEST_F(CoordinatorTest, aSanitizedSelectionIsLoggedWithTheNewContext)
{
    const auto coordinator = makeCoordinator();
    coordinator->setItems(
        {makeItem(u"Alpha"_s, Status::native), makeItem(u"Beta"_s, Status::needsRosetta)});
    coordinator->filters().setSelection(coordinator->results().items()[0].id);
    // "bet" hides the selected Alpha. A selection must be among the filtered items, so the filter
    // change clears it.
    coordinator->filters().setSearchText(u"bet"_s);
    EXPECT_FALSE(coordinator->results().selection());

    const QList<LogLine> lines = logLines(2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].event, u"selection_sanitized");
    // The first line is coordinator_init. The second is written after the new filter took effect:
    // 1 for Beta alone, where the old context would have said 2.
    EXPECT_EQ(lines[1].details.value(u"filtered"_s), u"1");
}

TEST_F(CoordinatorTest, everyExportHoldsTheWholeListWhateverTheFilters)
{
    const auto coordinator = makeCoordinator();
    coordinator->setItems({makeItem(u"Alpha"_s, Status::native),
                           makeItem(u"Beta"_s, Status::needsRosetta),
                           makeItem(u"Gamma"_s, Status::incompatible)});
    coordinator->filters().setSearchText(u"alpha"_s);
    // Makes sure that the filter really hides two items; if it let all three through, the exports
    // below would prove nothing.
    ASSERT_EQ(coordinator->results().filteredItems().size(), 1);

    // What shows that each report holds all three items.
    const struct {
        ExportFormat format;
        const char *file;
        // Either a count of 3 or the name Gamma, which the search for "alpha" hides, so an export
        // of the filtered list would fail in each format.
        QByteArray wholeList;
    } cases[] = {{ExportFormat::csv, "rosetta-bericht.csv", "\nGamma;"},
                 {ExportFormat::json, "rosetta-bericht.json", "\"itemCount\": 3"},
                 {ExportFormat::markdown, "rosetta-bericht.md", "Gescannte Objekte: **3**"},
                 {ExportFormat::ndjson, "rosetta-bericht.ndjson", "\"name\":\"Gamma\""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Must be set before the export, which asks the save panel for its target and writes to
        // the path answered here.
        actions.savePanelAnswer = home.file(QString::fromLatin1(c.file));
        coordinator->exportReport(c.format);
        const std::optional<QByteArray> written = test::readFile(*actions.savePanelAnswer);
        ASSERT_TRUE(written);
        EXPECT_TRUE(written->contains(c.wholeList)) << written->toStdString();
    }
    // The proposed name comes from the format, not from the path chosen: though this report goes
    // to again.json, the panel is offered rosetta-bericht.json once more, the fifth name in the
    // list below.
    actions.savePanelAnswer = home.file(u"again.json"_s);
    coordinator->exportReport(ExportFormat::json);
    EXPECT_TRUE(test::readFile(home.file(u"again.json"_s))->contains("\"itemCount\": 3"));
    EXPECT_EQ(
        actions.savePanelNames,
        (QStringList{u"rosetta-bericht.csv"_s, u"rosetta-bericht.json"_s, u"rosetta-bericht.md"_s,
                     u"rosetta-bericht.ndjson"_s, u"rosetta-bericht.json"_s}));
}

// The list of a mounted volume holds this machine's paths (to open and reveal them); every
// export names them as that Mac sees them.
TEST_F(CoordinatorTest, anExportOfAVolumeNamesTheMacsPaths)
{
    ScanCoordinatorSetup setup = noArguments();
    setup.locations = ScanLocations{u"/Volumes/Office Mac"_s, std::nullopt};
    const auto coordinator = makeCoordinator(setup);
    ScanItem item = makeItem(u"Alpha"_s, Status::needsRosetta);
    // Lies under the volume's root from the setup. An export takes that root off, so
    // /Volumes/Office Mac/Applications/Alpha.app becomes /Applications/Alpha.app.
    item.path = u"/Volumes/Office Mac/Applications/Alpha.app"_s;
    coordinator->setItems({item});
    // The expected bytes differ by writer: the JSON report escapes slashes and has a space after
    // the colon, NDJSON does neither. The separators or quotes around the path make sure that it
    // is the whole field.
    const struct {
        ExportFormat format;
        QByteArray path;
    } cases[] = {{ExportFormat::csv, ";/Applications/Alpha.app;"},
                 {ExportFormat::json, "\"path\": \"\\/Applications\\/Alpha.app\""},
                 {ExportFormat::ndjson, "\"path\":\"/Applications/Alpha.app\""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        actions.savePanelAnswer = home.file(u"report"_s);
        coordinator->exportReport(c.format);
        const std::optional<QByteArray> written = test::readFile(*actions.savePanelAnswer);
        ASSERT_TRUE(written);
        EXPECT_TRUE(written->contains(c.path)) << written->toStdString();
        // Looks at the whole report, so the volume's name may not turn up in another field either.
        EXPECT_FALSE(written->contains("Office Mac")) << written->toStdString();
    }
}

} // namespace
} // namespace archvane::test
