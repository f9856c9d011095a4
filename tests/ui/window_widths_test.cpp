// The main window at its minimum size and at its default size, in both languages: nothing
// the user works with drops out of view or into an overflow.
#include "support/qt_printers.h"
#include "ui/content_view.h"
#include "ui/detail_view.h"
#include "ui/results_table_model.h"
#include "ui/results_table_view.h"
#include "ui/sidebar_view.h"
#include "ui/toolkit/plain_button.h"
#include "ui/toolkit/styled_label.h"
#include "ui/view_text.h"
#include "ui_harness.h"

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

using test::makeItem;
using test::UiHarness;

const QString kLongVendor =
    u"Internationale Werkzeug- und Klangsoftware-Vertriebsgesellschaft mbH & Co. KG"_s;

const QString kLongName = u"Klangwerk Studio Professional Edition 2026"_s;

// More rows than the table shows at once, so its vertical scroll bar takes its room too.
QList<ScanItem> items()
{
    QList<ScanItem> list = {makeItem({.name = kLongName,
                                      .status = CompatibilityStatus::needsRosetta,
                                      .vendor = kLongVendor}),
                            makeItem({.name = u"Native One"_s, .vendor = u"Acme"_s}),
                            makeItem({.name = u"Old Thing"_s,
                                      .status = CompatibilityStatus::incompatible,
                                      .vendor = u"Zeta"_s})};
    for (int i = 0; i < 30; ++i)
        list.append(makeItem({.name = u"Tool %1"_s.arg(i),
                              .status = CompatibilityStatus::needsRosetta,
                              .kind = ItemKind::commandLineTool,
                              .architectures = {CPUArch::x86_64, CPUArch::arm64}}));
    return list;
}

// The tooltip the table shows over a cell, or "" when it shows none.
QString toolTipOver(QTableView *table, int row, int column)
{
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    table->scrollTo(table->model()->index(row, column));
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QHelpEvent event(QEvent::ToolTip, cell.center(), table->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(table->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Whether the whole of the widget is on screen: shown, and not clipped by a parent.
bool wholeInView(const QWidget *widget)
{
    return widget->isVisible() && widget->visibleRegion().boundingRect() == widget->rect();
}

class WindowWidthsTest : public ::testing::TestWithParam<AppLanguage> {
protected:
    WindowWidthsTest() : harness({}, items()), view(harness.coordinator(), {u"archvane"_s})
    {
        view.setWelcomeSheetFactory([](std::function<void()>) { return nullptr; });
        ViewLanguage::instance().setLanguage(GetParam());
    }
    ~WindowWidthsTest() override { ViewLanguage::instance().setLanguage(AppLanguage::german); }

    void showAt(QSize size)
    {
        view.show();
        view.resize(size);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(view.size(), size);
    }

    UiHarness harness;
    ContentView view;
};

// At 1180 × 720 with an item selected and a kind chosen (so the vendor rows show, one with a
// very long name): every toolbar item and the search field stay in the toolbar, and every
// sidebar row keeps its count in view.
TEST_P(WindowWidthsTest, AtTheMinimumSizeSearchAndCountsStayInView)
{
    harness.coordinator().filters().setKindFilter(ItemKind::application);
    harness.coordinator().filters().setSelection(
        harness.coordinator().results().filteredItems().first().id);
    showAt(QSize(1180, 720));

    EXPECT_TRUE(wholeInView(view.searchField()));
    const auto *overflow = view.toolbar()->findChild<QToolButton *>(u"qt_toolbar_ext_button"_s);
    EXPECT_TRUE(!overflow || !overflow->isVisible());
    for (QAction *action : view.toolbar()->actions()) {
        if (action->isVisible()) {
            EXPECT_TRUE(wholeInView(view.toolbar()->widgetForAction(action)))
                << action->text().toStdString();
        }
    }

    SidebarView *sidebar = view.sidebar();
    ASSERT_NE(sidebar->row(u"vendor:"_s + kLongVendor), nullptr);
    int rows = 0;
    for (PlainButton *row : sidebar->findChildren<PlainButton *>()) {
        auto *count = row->findChild<StyledLabel *>(u"count"_s);
        if (!count || !row->isVisible())
            continue;
        ++rows;
        EXPECT_TRUE(wholeInView(count)) << row->objectName().toStdString();
        const QRect inSidebar(count->mapTo(sidebar, QPoint(0, 0)), count->size());
        EXPECT_LE(inSidebar.right(), sidebar->width()) << row->objectName().toStdString();
        // The long name is cut short, the whole of it in the tooltip.
        if (row->objectName() == u"vendor:"_s + kLongVendor) {
            const StyledLabel *title = row->findChildren<StyledLabel *>().first();
            EXPECT_TRUE(title->isElided());
            EXPECT_EQ(title->toolTip(), kLongVendor);
        }
    }
    EXPECT_GE(rows, 10);
}

// At 1180 × 720, with an item of every kind, the sidebar's own names (the statuses and the
// kinds) are whole: none is cut short, in either language.
TEST_P(WindowWidthsTest, AtTheMinimumSizeEverySidebarNameIsWhole)
{
    QList<ScanItem> all = items();
    for (ItemKind kind : allItemKinds())
        all.append(makeItem({.name = serializedName(kind), .kind = kind}));
    harness.coordinator().setItems(all);
    showAt(QSize(1180, 720));

    SidebarView *sidebar = view.sidebar();
    int rows = 0;
    for (PlainButton *row : sidebar->findChildren<PlainButton *>()) {
        if (!row->isVisible() || !(row->objectName().startsWith(u"status:"_s) ||
                                   row->objectName().startsWith(u"kind:"_s)))
            continue;
        ++rows;
        const StyledLabel *title = row->findChildren<StyledLabel *>().first();
        EXPECT_FALSE(title->isElided()) << title->text().toStdString();
        EXPECT_TRUE(wholeInView(title)) << title->text().toStdString();
        EXPECT_TRUE(wholeInView(row->findChild<StyledLabel *>(u"count"_s)))
            << title->text().toStdString();
    }
    EXPECT_GE(rows, int(allItemKinds().size()) + 5);
}

// At 1180 × 720 with an item selected the table fits its row: no sideways scrolling, the verdict
// keeps its 230 px and the other columns are cut short, not away; a text cut short is whole in
// its tooltip. Also when the user has pulled both side columns as wide as they go.
TEST_P(WindowWidthsTest, AtTheMinimumSizeTheTableFitsWithoutScrollingSideways)
{
    harness.coordinator().filters().setSelection(
        harness.coordinator().results().filteredItems().first().id);
    showAt(QSize(1180, 720));
    QTableView *table = view.resultsTable()->table();
    ASSERT_TRUE(table->verticalScrollBar()->isVisible());

    const auto expectFit = [table] {
        const QHeaderView *header = table->horizontalHeader();
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(header->length(), table->viewport()->width());
        EXPECT_GE(header->sectionSize(ResultsTableModel::assessmentColumn), 230);
        EXPECT_GE(header->sectionSize(ResultsTableModel::nameColumn), 120);
        for (int column = 0; column < ResultsTableModel::columnCount_; ++column)
            EXPECT_GE(header->sectionSize(column), 64) << column;
    };
    expectFit();
    ASSERT_FALSE(view.detail()->showsEmptyState());
    // Nothing in the detail asks for more than its column: its content is cut off at no edge.
    const QWidget *detailContent = view.detail()->content();
    EXPECT_LE(detailContent->minimumSizeHint().width(), detailContent->parentWidget()->width());
    EXPECT_LE(detailContent->width(), detailContent->parentWidget()->width());

    const int row = view.resultsTable()->model()->rowOf(
        harness.coordinator().results().filteredItems().first().id);
    EXPECT_EQ(toolTipOver(table, row, ResultsTableModel::nameColumn), kLongName);
    EXPECT_EQ(toolTipOver(table, row, ResultsTableModel::vendorColumn), kLongVendor);
    const int shortRow =
        view.resultsTable()->model()->rowOf(harness.coordinator().results().items().at(1).id);
    EXPECT_EQ(toolTipOver(table, shortRow, ResultsTableModel::nameColumn), QString());
    // The verdict keeps its own tooltip, the advice.
    EXPECT_EQ(toolTipOver(table, row, ResultsTableModel::assessmentColumn),
              harness.coordinator()
                  .results()
                  .recommendation(harness.coordinator().results().filteredItems().first())
                  .advice);

    view.splitter()->setSizes({1000, 0, 1000});
    QCoreApplication::processEvents();
    expectFit();
}

// A name of one word as long as a file name may be (255 letters) wraps in the detail's header
// instead of widening the pane past the window's edge, which cut off the assessment and the
// actions beside it.
TEST_P(WindowWidthsTest, ANameOfOneLongWordWrapsInTheDetail)
{
    const ScanItem item = makeItem({.name = QString(255, u'L')});
    harness.coordinator().setItems({item});
    harness.coordinator().filters().setSelection(item.id);
    showAt(QSize(1180, 720));
    ASSERT_FALSE(view.detail()->showsEmptyState());
    const QWidget *detailContent = view.detail()->content();
    EXPECT_LE(detailContent->minimumSizeHint().width(), detailContent->parentWidget()->width());
    EXPECT_LE(detailContent->width(), detailContent->parentWidget()->width());
}

// At the default size the verdict column has its full minimum (its two lines then hold every
// verdict), and the columns of short texts keep room for them.
TEST_P(WindowWidthsTest, AtTheDefaultSizeTheVerdictColumnHasItsMinimum)
{
    showAt(QSize(1440, 880));
    const QHeaderView *header = view.resultsTable()->table()->horizontalHeader();
    EXPECT_GE(header->sectionSize(ResultsTableModel::assessmentColumn), 230);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, WindowWidthsTest,
                         ::testing::Values(AppLanguage::german, AppLanguage::english));

} // namespace
} // namespace archvane
