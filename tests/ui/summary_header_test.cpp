/*
 * Checks that the summary header shows the state held by a coordinator and writes clicks back to
 * it. Tests put items or scan progress into the harness, build a header on its coordinator and
 * read the header's texts, tiles and rows. A click goes the other way: it sets the coordinator's
 * status filter, which header and sidebar both follow. The expected texts are German by default.
 * ViewLanguage is shared state, so the tests that switch it end by going back to German.
 */
#include "ui/sidebar_view.h"
#include "ui/summary_header_view.h"
#include "ui/toolkit/plain_button.h"
#include "ui/toolkit/styled_label.h"
#include "ui/view_text.h"
#include "ui_harness.h"

#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

using test::makeItem;
using test::UiHarness;

// Urgencies 0, 0, 1, 2, 3, 4, 5 (the Intel copy of "Twin" has a native twin).
QList<ScanItem> everyUrgency()
{
    // The last two items, incompatible and unknown, count in the tile for all items but in none of
    // the other four: those show 2, 1, 1 and 1, which makes 5 of the 7.
    return {makeItem({.name = u"Old A"_s, .status = CompatibilityStatus::needsRosetta}),
            makeItem({.name = u"Old B"_s, .status = CompatibilityStatus::needsRosetta}),
            makeItem({.name = u"Parts"_s, .helpers = {u"x"_s}}),
            makeItem({.name = u"Twin"_s, .status = CompatibilityStatus::needsRosetta}),
            makeItem({.name = u"Twin"_s}),
            makeItem({.name = u"Broken"_s, .status = CompatibilityStatus::incompatible}),
            makeItem({.name = u"Script"_s, .status = CompatibilityStatus::unknown})};
}

QStringList tileCounts(const SummaryHeaderView &header)
{
    QStringList counts;
    for (const SummaryHeaderView::Tile &tile : header.tiles())
        counts << tile.count->text();
    return counts;
}

// Judges by the outline as it is drawn. The pointer is tested first, so a button without a
// background counts as inactive instead of being dereferenced.
bool tileIsActive(const SummaryHeaderView::Tile &tile)
{
    return tile.button->background() && tile.button->background()->outlineWidth == 2.0 &&
           tile.button->background()->outlineOpacity > 0.9;
}

TEST(SummaryHeaderTest, NothingScannedYet)
{
    UiHarness harness;
    SummaryHeaderView header(harness.coordinator());
    // isVisible() is true only when the parents are shown as well, so without this call the checks
    // for hidden rows would pass for any header.
    header.show();
    EXPECT_FALSE(header.showsProgress());
    EXPECT_FALSE(header.attentionRow()->isVisible());
    EXPECT_FALSE(header.readyRow()->isVisible());
    EXPECT_EQ(tileCounts(header), (QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
    // Later tests pick tiles by their index in this order: 0 for all items, 1 for those that need
    // Rosetta, 3 for those with a native version.
    QStringList titles;
    for (const SummaryHeaderView::Tile &tile : header.tiles())
        titles << tile.title->text();
    EXPECT_EQ(titles, (QStringList{u"Alle"_s, u"Benötigt Rosetta 2"_s, u"Teilweise betroffen"_s,
                                   u"Native verfügbar"_s, u"Bereit"_s}));
    EXPECT_TRUE(tileIsActive(header.tiles().first()));
    EXPECT_FALSE(header.lastScanLabel()->isVisible());
}

TEST(SummaryHeaderTest, TilesCountByUrgencyOverAllItems)
{
    UiHarness harness;
    harness.coordinator().setItems(everyUrgency());
    SummaryHeaderView header(harness.coordinator());
    header.show();
    EXPECT_EQ(tileCounts(header), (QStringList{u"7"_s, u"2"_s, u"1"_s, u"1"_s, u"1"_s}));
    // Filters and search leave the tiles alone.
    harness.coordinator().filters().setSearchText(u"old"_s);
    harness.coordinator().filters().setKindFilter(ItemKind::commandLineTool);
    EXPECT_EQ(tileCounts(header), (QStringList{u"7"_s, u"2"_s, u"1"_s, u"1"_s, u"1"_s}));
    // The verdict's 3 is more than the 2 on the Rosetta tile: it counts a wider group and cannot
    // be read off that tile.
    EXPECT_EQ(header.verdictText(), u"3 Apps/Komponenten benötigen Rosetta 2."_s);
}

// A tile and the sidebar row of its filter are one thing: one name, in either language.
TEST(SummaryHeaderTest, TilesAndSidebarRowsOfOneFilterCarryOneName)
{
    UiHarness harness;
    harness.coordinator().setItems(everyUrgency());
    SummaryHeaderView header(harness.coordinator());
    SidebarView sidebar(harness.coordinator());
    // German comes last so that the loop leaves the shared language as other tests expect it; the
    // check after the loop reads German too.
    for (AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        ViewLanguage::instance().setLanguage(language);
        for (const SummaryHeaderView::Tile &tile : header.tiles()) {
            // Sidebar rows are found by key, for example status:switchToNative. A missing row has
            // to end the test here, as the next lines dereference it.
            const PlainButton *row = sidebar.row(u"status:"_s + serializedName(tile.filter));
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(tile.title->text(), row->findChildren<StyledLabel *>().first()->text());
            EXPECT_TRUE(tile.button->accessibleName().startsWith(tile.title->text() + u':'))
                << tile.button->accessibleName().toStdString();
        }
    }
    EXPECT_EQ(header.tiles().at(3).title->text(), u"Native verfügbar"_s);
}

// Every count of the header is written as the locale groups numbers.
TEST(SummaryHeaderTest, CountsAreGroupedAsTheLocaleGroupsThem)
{
    QList<ScanItem> many;
    // Each item needs Rosetta, so the verdict, the Rosetta tile and the tile for all items share
    // one number, long enough to need a group separator.
    for (int i = 0; i < 12345; ++i)
        many << makeItem({.name = u"Old %1"_s.arg(i), .status = CompatibilityStatus::needsRosetta});
    UiHarness harness;
    harness.coordinator().setItems(many);
    SummaryHeaderView header(harness.coordinator());
    header.show();
    EXPECT_EQ(header.verdictText(), u"12.345 Apps/Komponenten benötigen Rosetta 2."_s);
    EXPECT_EQ(header.tiles().at(1).count->text(), u"12.345"_s);
    // The header already exists, so the new language has to reach its labels and accessible names
    // without a rebuild.
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    EXPECT_EQ(header.verdictText(), u"12,345 apps/components need Rosetta 2."_s);
    EXPECT_EQ(header.attentionRow()->accessibleName(),
              u"12,345 apps/components need Rosetta 2. Show"_s);
    EXPECT_EQ(header.tiles().at(0).count->text(), u"12,345"_s);
    ViewLanguage::instance().setLanguage(AppLanguage::german);
}

TEST(SummaryHeaderTest, VerdictRowShowsAllThatNeedAttention)
{
    UiHarness harness;
    harness.coordinator().setItems(everyUrgency());
    SummaryHeaderView header(harness.coordinator());
    SidebarView sidebar(harness.coordinator());
    header.resize(800, 200);
    header.show();
    ASSERT_TRUE(header.attentionRow()->isVisible());
    EXPECT_EQ(header.attentionRow()->toolTip(), u"Diese Apps anzeigen"_s);
    // Anywhere on the row counts, also far right of its texts.
    QTest::mouseClick(header.attentionRow(), Qt::LeftButton, {},
                      QPoint(header.attentionRow()->width() - 5, 5));
    EXPECT_EQ(harness.coordinator().results().statusFilter(), StatusFilter::needsAttention);
    EXPECT_TRUE(sidebar.row(u"status:needsAttention"_s)->property("active").toBool());
    // One click gives one change, although header and sidebar both react to it: neither may set
    // the filter again in response.
    EXPECT_EQ(harness.count(u"status_filter_changed"_s), 1);
}

TEST(SummaryHeaderTest, TheVerdictIsOneSentenceForEveryCount)
{
    UiHarness harness;
    harness.coordinator().setItems(
        {makeItem({.name = u"Old"_s, .status = CompatibilityStatus::needsRosetta})});
    SummaryHeaderView header(harness.coordinator());
    header.show();
    EXPECT_EQ(header.verdictText(), u"1 App/Komponente benötigt Rosetta 2."_s);
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    EXPECT_EQ(header.verdictText(), u"1 app/component needs Rosetta 2."_s);
    // New items reach a header that is already built, and the sentence moves from singular to
    // plural.
    harness.coordinator().setItems(everyUrgency());
    EXPECT_EQ(header.verdictText(), u"3 apps/components need Rosetta 2."_s);
    ViewLanguage::instance().setLanguage(AppLanguage::german);
}

TEST(SummaryHeaderTest, ReadyRowWhenNothingNeedsAttention)
{
    UiHarness harness;
    // The item keeps makeItem's default status, which needs no attention, so the ready row takes
    // the place of the attention row.
    harness.coordinator().setItems({makeItem({.name = u"Fine"_s})});
    SummaryHeaderView header(harness.coordinator());
    header.show();
    EXPECT_FALSE(header.attentionRow()->isVisible());
    EXPECT_TRUE(header.readyRow()->isVisible());
    EXPECT_EQ(header.verdictText(), u"Bereit – keine App ist auf Rosetta angewiesen."_s);
    EXPECT_TRUE(header.lastScanLabel()->isHidden()); // set items alone record no scan time
}

TEST(SummaryHeaderTest, TileClickChoosesItsFilter)
{
    UiHarness harness;
    harness.coordinator().setItems(everyUrgency());
    SummaryHeaderView header(harness.coordinator());
    SidebarView sidebar(harness.coordinator());
    header.resize(900, 200);
    header.show();
    const SummaryHeaderView::Tile &intel = header.tiles().at(3);
    // The index is checked against its filter first, so reordered tiles fail here instead of the
    // wrong one being clicked.
    ASSERT_EQ(intel.filter, StatusFilter::switchToNative);
    QTest::mouseClick(intel.button, Qt::LeftButton);
    EXPECT_EQ(harness.coordinator().results().statusFilter(), StatusFilter::switchToNative);
    EXPECT_TRUE(tileIsActive(header.tiles().at(3)));
    EXPECT_FALSE(tileIsActive(header.tiles().at(0)));
    EXPECT_TRUE(sidebar.row(u"status:switchToNative"_s)->property("active").toBool());
}

TEST(SummaryHeaderTest, ProgressWhileScanning)
{
    UiHarness harness;
    SummaryHeaderView header(harness.coordinator());
    header.show();
    // The gate is closed before the start so that the scan is still running while the header is
    // read; finishScan() then brings it to its end.
    harness.scan().closeGate();
    harness.coordinator().scans().startScan();
    ASSERT_TRUE(header.showsProgress());
    EXPECT_EQ(header.progressCounts(), u"0/0"_s);
    EXPECT_EQ(header.progressBar()->value(), 0); // nothing counted yet: empty, no division
    EXPECT_EQ(header.progressPhase(), harness.coordinator().session().progress()->phaseText());

    harness.finishScan();
    EXPECT_FALSE(header.showsProgress());

    // fill is the expected share of the bar: 50 of 200 gives 0.25, while 250 of 200 would give
    // 1.25 and is held at 1.0, though the text keeps 250/200.
    struct Case {
        int completed, total;
        double fill;
        QString text;
    };
    // A quarter, and a count past the total that shows a full bar rather than more.
    // Grouped as the locale groups numbers.
    for (const Case &c : {Case{50, 200, 0.25, u"50/200"_s}, Case{250, 200, 1.0, u"250/200"_s},
                          Case{3000, 12000, 0.25, u"3.000/12.000"_s}}) {
        harness.scan().progress = {ScanProgress{"Programme …", c.completed, c.total}};
        harness.scan().closeGate();
        harness.coordinator().scans().startScan();
        // The reported progress may arrive a little later, so this waits for the text; bar and
        // phase can then be read directly.
        QTRY_COMPARE(header.progressCounts(), c.text);
        EXPECT_EQ(header.progressBar()->value(), qRound(c.fill * header.progressBar()->maximum()));
        EXPECT_EQ(header.progressPhase(), u"Programme …"_s);
        harness.finishScan();
    }
    // A folder walk counts files before it knows their total: a busy bar and the count.
    harness.scan().progress = {ScanProgress{"Analysiere Dateien …", 1200, 0}};
    harness.scan().closeGate();
    harness.coordinator().scans().startScan();
    QTRY_COMPARE(header.progressCounts(), u"1.200"_s);
    // QProgressBar shows a busy bar when its minimum and maximum are both 0. The text likewise
    // drops the slash and the total.
    EXPECT_EQ(header.progressBar()->maximum(), 0);
    // The language changes while the scan runs: the phase changes with it at once.
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    EXPECT_EQ(header.progressPhase(), u"Analysing files…"_s);
    ViewLanguage::instance().setLanguage(AppLanguage::german);
    // Going back has to give the German phrase again, so a translation must not replace the phrase
    // the scan reported.
    EXPECT_EQ(header.progressPhase(), u"Analysiere Dateien …"_s);
    harness.finishScan();
}

} // namespace
} // namespace archvane
