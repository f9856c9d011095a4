// The main window at its minimum size and at its default size, in both languages: nothing
// the user works with drops out of view or into an overflow.
#include "support/qt_printers.h"
#include "ui/content_view.h"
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
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

using test::makeItem;
using test::UiHarness;

const QString kLongVendor =
    u"Internationale Werkzeug- und Klangsoftware-Vertriebsgesellschaft mbH & Co. KG"_s;

QList<ScanItem> items()
{
    return {makeItem({.name = u"Klangwerk Studio Professional Edition 2026"_s,
                      .status = CompatibilityStatus::needsRosetta,
                      .vendor = kLongVendor}),
            makeItem({.name = u"Native One"_s, .vendor = u"Acme"_s}),
            makeItem({.name = u"Old Thing"_s,
                      .status = CompatibilityStatus::incompatible,
                      .vendor = u"Zeta"_s})};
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
