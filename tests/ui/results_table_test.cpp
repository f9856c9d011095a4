/*
 * Drives the results table through the coordinator of a test harness and checks what the table,
 * the detail and the sidebar show in return. Model, views and test share that one coordinator: a
 * test puts items, filters, a selection or a check into it, and the widgets have to follow without
 * being told directly. Tests of texts and roles need only the model, while those that click on
 * cells show the view and wait for its exposure before they ask for cell positions. Expected texts
 * are German. Language, locale and appearance outlive a test, so the tests that change them end
 * with the values the others rely on.
 */
#include "ui/detail_view.h"
#include "ui/results_table_model.h"
#include "ui/results_table_view.h"
#include "ui/sidebar_view.h"
#include "ui/toolkit/appearance.h"
#include "ui/toolkit/colours.h"
#include "ui/toolkit/plain_button.h"
#include "ui/toolkit/prominent_button.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/text_styles.h"
#include "ui/toolkit/unavailable_content_view.h"
#include "ui/toolkit/wrapping_text.h"
#include "ui/view_text.h"
#include "ui_harness.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

using test::contrastRatio;
using test::makeItem;
using test::UiHarness;

using Column = ResultsTableModel::Column;

// The order matters: tests reach "Sparkly" as index 0 and "tool" as index 3. The items differ so
// that filters can tell them apart: two have the vendor Acme, one of these has a helper, and the
// last is an unsigned command line tool.
QList<ScanItem> sampleItems()
{
    return {makeItem({.name = u"Sparkly"_s,
                      .status = CompatibilityStatus::needsRosetta,
                      .vendor = u"Acme"_s,
                      .updateSource = UpdateSource::sparkle}),
            makeItem({.name = u"Hidden Parts"_s,
                      .vendor = u"Acme"_s,
                      .updateSource = UpdateSource::macAppStore,
                      .helpers = {u"Contents/Helpers/old"_s}}),
            makeItem({.name = u"Plain Native"_s}),
            makeItem({.name = u"tool"_s,
                      .status = CompatibilityStatus::needsRosetta,
                      .kind = ItemKind::commandLineTool,
                      .vendor = u"Zeta"_s,
                      .updateSource = UpdateSource::unsigned_})};
}

// Finds a row by its displayed name, because rows follow the coordinator's order and not the order
// of sampleItems(). Returns -1 if the name is filtered out or absent; an index made from that is
// invalid and gives empty data, so callers should check it where that could pass unnoticed.
int rowNamed(const ResultsTableModel &model, const QString &name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, Column::nameColumn).data().toString() == name)
            return row;
    }
    return -1;
}

// Keeps the menu's order, so comparing with a list checks the sequence of the entries as well as
// their wording. A separator would appear as an empty string.
QStringList menuTitles(QMenu &menu)
{
    QStringList titles;
    for (QAction *action : menu.actions())
        titles << action->text();
    return titles;
}

TEST(ResultsTableTest, ModelStaysConsistentThroughChanges)
{
    UiHarness harness;
    ResultsTableModel model(harness.coordinator());
    // The tester listens to the model's signals and checks its invariants on each change, so it
    // has to exist before the first one. In Fatal mode a broken invariant ends the program instead
    // of only being logged.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ScanCoordinator &coordinator = harness.coordinator();
    coordinator.setItems(sampleItems());
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 6);
    // The search ignores case and looks at the vendor: "acme" finds Sparkly and Hidden Parts,
    // hence 2 rows. The status filter below applies on top of it and leaves only Hidden Parts, the
    // one with a helper, hence 1.
    coordinator.filters().setSearchText(u"acme"_s);
    EXPECT_EQ(model.rowCount(), 2);
    coordinator.filters().setStatusFilter(StatusFilter::partiallyAffected);
    EXPECT_EQ(model.rowCount(), 1);
    // Both filters are lifted so that the update check falls on a visible row. The tester thereby
    // sees a change of data inside a full table, and then the removal of all rows.
    coordinator.filters().setStatusFilter(StatusFilter::all);
    coordinator.filters().setSearchText({});
    coordinator.updateChecks().checkUpdate(coordinator.results().items().first().id);
    coordinator.setItems({});
    EXPECT_EQ(model.rowCount(), 0);
}

// Here the items are set before the model is made, so the model has to take up what the
// coordinator already holds instead of waiting for a signal.
TEST(ResultsTableTest, HeadersAndRowsFollowTheCoordinatorsOrder)
{
    UiHarness harness;
    harness.coordinator().setItems(sampleItems());
    ResultsTableModel model(harness.coordinator());
    const QStringList headers = {u"Name"_s,       u"Einschätzung"_s, u"Architektur"_s,
                                 u"Hersteller"_s, u"Version"_s,      u"Update"_s};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), headers[column]);
    const QList<ScanItem> &visible = harness.coordinator().results().filteredItems();
    // The loop below indexes the visible items by row, so different sizes must stop the test here.
    // Ids are compared because they are unique, which names need not be.
    ASSERT_EQ(model.rowCount(), visible.size());
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.index(row, 0).data(ResultsTableModel::ItemIdRole).toUuid(),
                  visible[row].id);
}

TEST(ResultsTableTest, OneUpdateResultRedrawsOnlyItsRow)
{
    UiHarness harness;
    harness.coordinator().setItems(sampleItems());
    ResultsTableModel model(harness.coordinator());
    // The spies are made after the items are set, so they count only what the update check causes.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const int row = rowNamed(model, u"Sparkly"_s);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(model.isCheckingAnyRow());

    harness.coordinator().updateChecks().checkUpdate(
        model.index(row, 0).data(ResultsTableModel::ItemIdRole).toUuid());
    // A reset would make a view drop its selection and current cell, so one finished or started
    // check must arrive as a single dataChanged for one row.
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    const auto topLeft = changes.first().at(0).value<QModelIndex>();
    const auto bottomRight = changes.first().at(1).value<QModelIndex>();
    EXPECT_EQ(topLeft.row(), row);
    EXPECT_EQ(bottomRight.row(), row);
    // A view redraws the cells of the range: the Update cell must be one of them.
    EXPECT_LE(topLeft.column(), int(Column::updateColumn));
    EXPECT_GE(bottomRight.column(), int(Column::updateColumn));
    EXPECT_EQ(model.index(row, Column::updateColumn).data().toString(), u"Prüfe …"_s);
    EXPECT_TRUE(model.isCheckingAnyRow()); // the spinner runs
}

// Checks the displayed text of the vendor, version and update cells, for items with a check result
// and for items without one.
TEST(ResultsTableTest, CellTexts)
{
    UiHarness harness;
    QList<ScanItem> items = sampleItems();
    // The results are written into the items before the coordinator gets them, so the cells show
    // finished checks although none has run.
    items[0].updateResult = UpdateCheckResult::upToDate(u"2.1"_s);
    items[1].updateResult = UpdateCheckResult::updateAvailable(u"3.0"_s);
    items[2].updateResult = UpdateCheckResult::failed(u"HTTP 500"_s);
    items.append(
        makeItem({.name = u"Unchecked Store"_s, .updateSource = UpdateSource::macAppStore}));
    items.append(makeItem({.name = u"Feedless"_s}));
    items.last().updateResult = UpdateCheckResult::noFeed();
    harness.coordinator().setItems(items);
    ResultsTableModel model(harness.coordinator());

    struct Case {
        QString name;
        QString vendor;
        QString version;
        QString update;
    };
    // A missing vendor or version shows as a dash. With a result, the update cell follows the
    // result; without one it follows the update source: "tool" is unsigned and cannot be checked,
    // while "Unchecked Store" offers the check.
    const Case cases[] = {
        {u"Sparkly"_s, u"Acme"_s, u"—"_s, u"Aktuell (2.1)"_s},
        {u"Hidden Parts"_s, u"Acme"_s, u"—"_s, u"→ 3.0"_s},
        {u"Plain Native"_s, u"—"_s, u"—"_s, u"Fehler"_s},
        {u"tool"_s, u"Zeta"_s, u"—"_s, u"Nicht signiert"_s},
        {u"Unchecked Store"_s, u"—"_s, u"—"_s, u"Prüfen"_s},
        {u"Feedless"_s, u"—"_s, u"—"_s, u"Keine Quelle"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const int row = rowNamed(model, c.name);
        ASSERT_GE(row, 0);
        EXPECT_EQ(model.index(row, Column::vendorColumn).data().toString(), c.vendor);
        EXPECT_EQ(model.index(row, Column::versionColumn).data().toString(), c.version);
        EXPECT_EQ(model.index(row, Column::updateColumn).data().toString(), c.update);
    }
    // The cell itself says only "Fehler"; the reason the check gave is found in its tooltip.
    const int failed = rowNamed(model, u"Plain Native"_s);
    EXPECT_EQ(model.index(failed, Column::updateColumn).data(Qt::ToolTipRole).toString(),
              u"HTTP 500"_s);
    // The assessment cell carries the advice as its tooltip.
    const int sparkly = rowNamed(model, u"Sparkly"_s);
    EXPECT_EQ(model.index(sparkly, Column::assessmentColumn).data(Qt::ToolTipRole).toString(),
              harness.coordinator().results().recommendation(items[0]).advice);
}

TEST(ResultsTableTest, EyeBadgeOnlyForNativeAppsWithIntelParts)
{
    UiHarness harness;
    QList<ScanItem> items = sampleItems();
    // This item has a helper too but needs Rosetta as a whole. It shows that the badge takes both
    // conditions, a helper and a status other than needsRosetta.
    items.append(makeItem({.name = u"Intel With Parts"_s,
                           .status = CompatibilityStatus::needsRosetta,
                           .helpers = {u"x"_s}}));
    harness.coordinator().setItems(items);
    ResultsTableModel model(harness.coordinator());
    struct Case {
        QString name;
        bool badge;
    };
    for (const Case &c : {Case{u"Hidden Parts"_s, true}, Case{u"Plain Native"_s, false},
                          Case{u"Intel With Parts"_s, false}}) {
        const QModelIndex name = model.index(rowNamed(model, c.name), Column::nameColumn);
        EXPECT_EQ(name.data(ResultsTableModel::HiddenDependencyRole).toBool(), c.badge)
            << c.name.toStdString();
        // Badge and tooltip go together: the tooltip is empty exactly when there is no badge to
        // explain.
        EXPECT_EQ(name.data(Qt::ToolTipRole).toString().isEmpty(), !c.badge);
    }
    const QModelIndex hidden = model.index(rowNamed(model, u"Hidden Parts"_s), Column::nameColumn);
    EXPECT_EQ(
        hidden.data(Qt::ToolTipRole).toString(),
        u"Native App mit eingebetteten Intel-Komponenten – einige Funktionen benötigen Rosetta"_s);
}

// The table's names are in the order of the window's language, whatever the system's locale
// (here C, which puts "Äpfel" after "Zebra"), and follow a switch of the language.
TEST(ResultsTableTest, NamesAreInTheOrderOfTheWindowsLanguage)
{
    // A default-constructed QLocale takes the current default, so this keeps it for the restoring
    // call at the end. The default is shared by the whole process.
    const QLocale system;
    QLocale::setDefault(QLocale::c());
    UiHarness harness;
    ResultsTableView view(harness.coordinator());
    harness.coordinator().setItems(
        {makeItem({.name = u"Zebra"_s}), makeItem({.name = u"Äpfel"_s})});
    // The order is checked after each switch, with "Zebra" first in the input so that an unsorted
    // table would fail. German comes last on purpose: the loop leaves the language that the texts
    // in the other tests expect.
    for (AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        ViewLanguage::instance().setLanguage(language);
        EXPECT_EQ(harness.coordinator().results().nameOrder(), currentViewLocale());
        EXPECT_EQ(view.model()->index(0, Column::nameColumn).data().toString(), u"Äpfel"_s);
    }
    QLocale::setDefault(system);
}

// Follows the table from its first empty state through a running scan to the filled table, started
// with the button a user would click.
TEST(ResultsTableTest, EmptyStateUntilAScanStarts)
{
    UiHarness harness;
    ResultsTableView view(harness.coordinator());
    view.show();
    ASSERT_TRUE(view.showsEmptyState());
    EXPECT_EQ(view.emptyState()->title(), u"Noch kein Scan"_s);
    EXPECT_EQ(view.emptyState()->description(),
              u"Starte einen Scan, um zu sehen, welche Programme Rosetta benötigen."_s);
    EXPECT_EQ(view.emptyState()->actionButton()->text(), u"Jetzt scannen"_s);
    // The one main action, in the prominent style.
    EXPECT_EQ(view.emptyState()->actionButton()->palette().color(QPalette::Button),
              tintColour(Tint::accent));

    // The gate is closed before the click so that the scan is still running when the next lines
    // look at it. finishScan() then lets it end with the four items set here.
    harness.scan().closeGate();
    harness.scan().result = sampleItems();
    QTest::mouseClick(view.emptyState()->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(harness.coordinator().session().isScanning());
    EXPECT_FALSE(view.showsEmptyState()); // the empty table replaces it at once
    EXPECT_EQ(view.model()->rowCount(), 0);
    harness.finishScan();
    EXPECT_FALSE(view.showsEmptyState());
    EXPECT_EQ(view.model()->rowCount(), 4);
}

// Until the cache file has been read the table says so; then it shows what the file held.
TEST(ResultsTableTest, SaysTheLastScanIsLoadingUntilTheCacheIsRead)
{
    // Two runs: one with a cached scan of four items, one with no cache. Both begin with the same
    // loading message and differ only after the cache has been read.
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached);
        UiHarness harness({}, cached ? std::optional(sampleItems()) : std::nullopt,
                          UiHarness::DiskAccess::granted, {}, UiHarness::Restore::leavePending);
        ResultsTableView view(harness.coordinator());
        view.show();
        ASSERT_TRUE(harness.coordinator().session().isRestoring());
        ASSERT_TRUE(view.showsEmptyState());
        EXPECT_EQ(view.emptyState()->title(), u"Letzter Scan wird geladen …"_s);
        EXPECT_FALSE(view.emptyState()->actionButton()->isVisible());
        // QTRY_VERIFY runs the event loop while it waits, which the pending restore needs in order
        // to finish. Before this line the view must still show the loading state.
        QTRY_VERIFY(!harness.coordinator().session().isRestoring());
        EXPECT_EQ(view.showsEmptyState(), !cached);
        EXPECT_EQ(view.model()->rowCount(), cached ? 4 : 0);
        // Behind the table after a restored scan: what an empty result would say.
        EXPECT_EQ(view.emptyState()->title(), cached ? u"Nichts gefunden"_s : u"Noch kein Scan"_s);
    }
}

// The menu is asked for by item ids and never shown, so its entries and their effects can be
// checked without a popup.
TEST(ResultsTableTest, ContextMenuEntriesDependOnTheUpdateSource)
{
    UiHarness harness;
    harness.coordinator().setItems(sampleItems());
    ResultsTableView view(harness.coordinator());
    const QList<ScanItem> &items = harness.coordinator().results().items();

    auto sparkle = view.contextMenuFor({items[0].id});
    EXPECT_EQ(menuTitles(*sparkle), (QStringList{revealInFileManagerTitle(), u"Update prüfen"_s}));
    // The unsigned tool has no update to look for, so only the file manager entry is left. For no
    // ids, or an id that belongs to no item, the menu is there but empty.
    auto unsignedTool = view.contextMenuFor({items[3].id});
    EXPECT_EQ(menuTitles(*unsignedTool), QStringList{revealInFileManagerTitle()});
    EXPECT_TRUE(view.contextMenuFor({})->isEmpty());
    EXPECT_TRUE(view.contextMenuFor({QUuid::createUuid()})->isEmpty());

    // Triggering the entries checks that they act on the item the menu was made for: the harness
    // records the revealed path, and the second entry puts the item's update result into the
    // checking state.
    sparkle->actions().at(0)->trigger();
    EXPECT_EQ(harness.actions().revealed, QStringList{items[0].path});
    sparkle->actions().at(1)->trigger();
    EXPECT_EQ(harness.coordinator().results().items()[0].updateResult.kind(),
              UpdateCheckResult::Case::checking);
}

// As on the Mac: the menu is the one of the row under the pointer, and the selection stays.
TEST(ResultsTableTest, RightClickOpensTheRowsMenuWithoutMovingTheSelection)
{
    UiHarness harness;
    harness.coordinator().setItems(sampleItems());
    ResultsTableView view(harness.coordinator());
    view.resize(900, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QUuid selected = harness.coordinator().results().items()[0].id;
    // The selection is put on Sparkly while the click goes to the row of "tool", so a click that
    // moved the selection would be noticed.
    harness.coordinator().filters().setSelection(selected);
    const int toolRow = rowNamed(*view.model(), u"tool"_s);
    ASSERT_GE(toolRow, 0);

    QStringList shown;
    // Scheduled before the click, so that it fires even if the menu runs an event loop of its own
    // and the click does not return until the menu closes. If no menu opens, the list stays empty
    // and the comparison below fails.
    QTimer::singleShot(100, &view, [&shown] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown = menuTitles(*menu);
            menu->close();
        }
    });
    // Through the window, as the platform delivers it: the press, then the menu event.
    const QRect cell = view.table()->visualRect(view.model()->index(toolRow, 0));
    // visualRect() answers in coordinates of the viewport, but the click goes to the window, so
    // the point is mapped to the view, which is the window here.
    const QPoint point = view.table()->viewport()->mapTo(&view, cell.center());
    QTest::mouseClick(view.windowHandle(), Qt::RightButton, {}, point);
    // Longer than the 100 ms of the timer, so the titles have been read by the time they are
    // compared.
    QTest::qWait(150);
    // One entry proves that the menu belongs to the unsigned "tool" under the pointer; the menu of
    // the selected Sparkly would also offer the update check.
    EXPECT_EQ(shown, QStringList{revealInFileManagerTitle()});
    EXPECT_EQ(harness.coordinator().results().selection(), selected);
    // The table keeps a selection model of its own, so it is checked as well as the coordinator's
    // selection: both must still name Sparkly.
    const QModelIndexList rows = view.table()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().data(ResultsTableModel::ItemIdRole).toUuid(), selected);

    // The left button still selects.
    QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {}, point);
    EXPECT_EQ(harness.coordinator().results().selection(),
              harness.coordinator().results().items()[3].id);
}

// Follows one selection through the table, the coordinator and the detail, which know of each
// other only by the shared coordinator.
TEST(ResultsTableTest, ClickingARowSelectsItAndASearchThatHidesItClearsTheDetail)
{
    UiHarness harness;
    harness.coordinator().setItems(sampleItems());
    ResultsTableView view(harness.coordinator());
    DetailView detail(harness.coordinator());
    view.resize(900, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QTableView *table = view.table();
    const int row = rowNamed(*view.model(), u"tool"_s);
    // The click lands in the architecture column, not the name, so it also shows that a cell
    // further along selects the whole row.
    const QRect cell = table->visualRect(view.model()->index(row, Column::architectureColumn));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    const std::optional<QUuid> selection = harness.coordinator().results().selection();
    ASSERT_TRUE(selection.has_value());
    EXPECT_EQ(*selection, view.model()->index(row, 0).data(ResultsTableModel::ItemIdRole).toUuid());
    EXPECT_FALSE(detail.showsEmptyState());

    // "tool" has the vendor Zeta, so this search hides it. The coordinator must then drop the
    // selection itself, and the table and the detail must both follow.
    harness.coordinator().filters().setSearchText(u"acme"_s);
    EXPECT_FALSE(harness.coordinator().results().selection().has_value());
    EXPECT_TRUE(detail.showsEmptyState());
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());

    // A stale id written by someone else is not shown as selected.
    harness.coordinator().filters().setSelection(QUuid::createUuid());
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(detail.showsEmptyState());
}

TEST(ResultsTableTest, CheckLinkInTheUpdateCellStartsACheck)
{
    UiHarness harness;
    harness.coordinator().setItems(sampleItems());
    ResultsTableView view(harness.coordinator());
    view.resize(1000, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Looks the row up at each call, so the position is right even if the rows have moved since
    // the last click. The result is in viewport coordinates, which is where the clicks are sent.
    auto cellCenter = [&](const QString &name) {
        const int row = rowNamed(*view.model(), name);
        return view.table()->visualRect(view.model()->index(row, Column::updateColumn)).center();
    };
    auto resultOf = [&](const QString &name) {
        for (const ScanItem &item : harness.coordinator().results().items()) {
            if (item.name == name)
                return item.updateResult.kind();
        }
        // Reached only if no item has the name. The value differs from both results expected
        // below, so a wrong name fails the test instead of passing it.
        return UpdateCheckResult::Case::noFeed;
    };
    // An unsigned tool's cell is only a label; the Sparkle app's cell is the link.
    QTest::mouseClick(view.table()->viewport(), Qt::LeftButton, {}, cellCenter(u"tool"_s));
    EXPECT_EQ(resultOf(u"tool"_s), UpdateCheckResult::Case::notChecked);
    QTest::mouseClick(view.table()->viewport(), Qt::LeftButton, {}, cellCenter(u"Sparkly"_s));
    EXPECT_EQ(resultOf(u"Sparkly"_s), UpdateCheckResult::Case::checking);
}

// The order of the rows belongs to the coordinator, so the view must not sort them on its own when
// a header is clicked.
TEST(ResultsTableTest, HeaderClicksDoNotReorderRows)
{
    UiHarness harness;
    harness.coordinator().setItems(sampleItems());
    ResultsTableView view(harness.coordinator());
    view.resize(900, 400);
    view.show();
    QStringList before;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        before << view.model()->index(row, 0).data().toString();
    QHeaderView *header = view.table()->horizontalHeader();
    // Aims inside the Name header: 10 pixels from its left edge, clear of the border where a drag
    // resizes the column, and at half its height.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    QStringList after;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        after << view.model()->index(row, 0).data().toString();
    EXPECT_EQ(after, before);
    EXPECT_FALSE(view.table()->isSortingEnabled());
}

// What a hostile bundle or feed declares at a million characters the table and the detail lay
// out only as far as a screen could show it, cut short with "…".
TEST(ResultsTableTest, TextsOfAMillionCharactersAreShownCutShort)
{
    UiHarness harness;
    // The same text goes into every field that is checked, so any one of them shown in full would
    // stand out by its length.
    const QString huge(1'000'000, u'x');
    ScanItem item = makeItem({.name = huge, .vendor = huge, .updateSource = UpdateSource::sparkle});
    item.version = huge;
    item.bundleIdentifier = huge;
    item.path = u"/Applications/"_s + huge;
    item.sparkleFeedURL = huge;
    item.updateResult = UpdateCheckResult::failed(huge);
    harness.coordinator().setItems({item});
    harness.coordinator().filters().setSelection(item.id);

    // The shown text is the permitted length plus one character for the "…". The upper limit alone
    // would also accept an empty text, so the exact size is compared.
    const auto expectCut = [](const QString &shown) {
        EXPECT_EQ(shown.size(), kMaxShownLength + 1);
        EXPECT_TRUE(shown.endsWith(u'…'));
    };
    ResultsTableModel model(harness.coordinator());
    for (Column column : {Column::nameColumn, Column::vendorColumn, Column::versionColumn}) {
        SCOPED_TRACE(int(column));
        expectCut(model.index(0, column).data().toString());
    }
    // The update cell of a failed check has a short fixed text; the long reason is in the tooltip,
    // so that is what must be cut.
    expectCut(model.index(0, Column::updateColumn).data(Qt::ToolTipRole).toString());

    DetailView detail(harness.coordinator());
    detail.resize(300, 900);
    detail.show();
    QCoreApplication::processEvents();
    expectCut(detail.findChild<WrappingText *>(u"header:name"_s)->toPlainText());
    expectCut(detail.findChild<StyledLabel *>(u"fact:Hersteller"_s)->text());
    expectCut(detail.findChild<StyledLabel *>(u"fact:Version"_s)->text());
    // These three facts are WrappingText, the two above are StyledLabel. findChild() matches the
    // type as well as the object name and gives null if either differs, so a change of widget has
    // to be followed here.
    for (const QString &fact : {u"fact:Bundle-ID"_s, u"fact:Pfad"_s, u"fact:Appcast"_s}) {
        SCOPED_TRACE(fact.toStdString());
        expectCut(detail.findChild<WrappingText *>(fact)->toPlainText());
    }
    // Only the upper limit is checked, since this label need not show the reason at full length.
    EXPECT_LE(detail.findChild<StyledLabel *>(u"update:status"_s)->text().size(),
              kMaxShownLength + 1);
}

// A line break, an escape sequence or a right-to-left override in what a volume declares
// shows as a visible escape in the table, the detail and the sidebar: "Evil\u202Egpj.exe"
// would otherwise read "Evilexe.jpg", and "New\nLine" only "New".
TEST(ResultsTableTest, ControlCharactersOfScannedTextsAreShownAsEscapes)
{
    UiHarness harness;
    ScanItem item = makeItem({.name = u"New\nLine \u202Egpj.exe"_s,
                              .vendor = u"Acme\x1b[2J"_s,
                              .helpers = {u"Contents/Helpers/a\rb"_s}});
    item.version = u"1.0\x07"_s;
    item.path = u"/Applications/New\nLine.app"_s;
    harness.coordinator().setItems({item});
    harness.coordinator().filters().setKindFilter(ItemKind::application);
    harness.coordinator().filters().setSelection(item.id);

    ResultsTableModel model(harness.coordinator());
    EXPECT_EQ(model.index(0, Column::nameColumn).data().toString(),
              uR"(New\x0aLine \u202egpj.exe)"_s);
    EXPECT_EQ(model.index(0, Column::vendorColumn).data().toString(), uR"(Acme\x1b[2J)"_s);
    EXPECT_EQ(model.index(0, Column::versionColumn).data().toString(), uR"(1.0\x07)"_s);

    DetailView detail(harness.coordinator());
    detail.resize(300, 900);
    detail.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(detail.findChild<WrappingText *>(u"header:name"_s)->toPlainText(),
              uR"(New\x0aLine \u202egpj.exe)"_s);
    EXPECT_EQ(detail.findChild<StyledLabel *>(u"fact:Hersteller"_s)->text(), uR"(Acme\x1b[2J)"_s);
    EXPECT_EQ(detail.findChild<WrappingText *>(u"fact:Pfad"_s)->toPlainText(),
              uR"(/Applications/New\x0aLine.app)"_s);
    // The helper paths are in a list with its own model, so they are read from there: the carriage
    // return between "a" and "b" must show as \x0d.
    const auto *helpers = detail.findChild<QAbstractItemView *>(u"helpers:list"_s);
    ASSERT_NE(helpers, nullptr);
    EXPECT_EQ(helpers->model()->index(0, 0).data().toString(), uR"(Contents/Helpers/a\x0db)"_s);

    SidebarView sidebar(harness.coordinator());
    sidebar.show();
    // The row is looked up by the vendor as declared, with the raw escape character. Only the
    // accessible name is escaped, so the two must not be mixed up.
    const PlainButton *vendor = sidebar.row(u"vendor:Acme\x1b[2J"_s);
    ASSERT_NE(vendor, nullptr);
    EXPECT_TRUE(vendor->accessibleName().startsWith(uR"(Acme\x1b[2J, )"_s));
}

} // namespace
} // namespace archvane

namespace archvane {
namespace {

// A selected row reads as one band: the kind's symbol stands out from the selection and
// the Name cell is shaded like the rest of the row, in light and in dark.
TEST(ResultsTableTest, SelectedRowShowsTheKindSymbolOnOneEvenBackground)
{
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        SCOPED_TRACE(int(mode));
        // Harness and view are made anew for each mode, and the appearance is applied before the
        // view exists, so nothing painted in light carries over into dark.
        UiHarness harness;
        applyAppearance(mode);
        harness.coordinator().setItems(sampleItems());
        ResultsTableView view(harness.coordinator());
        view.resize(900, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // A style may paint the selection differently in a table without the focus, so the focus
        // is set before the picture is taken.
        view.table()->setFocus();
        const int row = rowNamed(*view.model(), u"Sparkly"_s);
        ASSERT_GE(row, 0);
        harness.coordinator().filters().setSelection(
            view.model()->index(row, 0).data(ResultsTableModel::ItemIdRole).toUuid());
        QApplication::processEvents();
        // The viewport is grabbed, not the table, so that the cell rectangles from visualRect()
        // can be used directly as positions in the image.
        const QImage image = view.table()->viewport()->grab().toImage();

        const QRect name = view.table()->visualRect(view.model()->index(row, Column::nameColumn));
        const QRect vendor =
            view.table()->visualRect(view.model()->index(row, Column::vendorColumn));
        // Spots of bare background: in each cell, clear of its border and its text.
        const QColor nameBackground = image.pixelColor(name.right() - 3, name.top() + 3);
        const QColor rowBackground = image.pixelColor(vendor.right() - 3, vendor.top() + 3);
        EXPECT_EQ(nameBackground, rowBackground);

        // The symbol sits at the start of the Name cell, before the text; its strokes need the
        // 3:1 contrast of a graphic against the selection.
        double strongest = 1.0;
        // Searches the first 22 pixels of the cell and keeps the highest ratio, since smoothed
        // edges have less contrast than the strokes themselves. The start value 1.0 is the ratio
        // of two equal colours, so a symbol that cannot be told from the selection stays there and
        // fails.
        for (int y = name.top(); y <= name.bottom(); ++y) {
            for (int x = name.left(); x < name.left() + 22; ++x)
                strongest =
                    std::max(strongest, contrastRatio(image.pixelColor(x, y), rowBackground));
        }
        EXPECT_GE(strongest, 3.0);
    }
    // The appearance applies to the whole application, so light is restored for the tests that run
    // afterwards.
    applyAppearance(AppearanceMode::light);
}

} // namespace
} // namespace archvane
