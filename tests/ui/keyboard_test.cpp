// The main window by keyboard alone: Tab between the regions, the arrow keys inside them,
// a focus ring on every stop in light and dark, access keys in the menus, Ctrl+Q, and the
// welcome sheet that holds the focus while it is open.
#include "support/qt_printers.h"
#include "ui/content_view.h"
#include "ui/detail_view.h"
#include "ui/results_table_view.h"
#include "ui/sidebar_view.h"
#include "ui/summary_header_view.h"
#include "ui/toolkit/appearance.h"
#include "ui/toolkit/menu_button.h"
#include "ui/toolkit/plain_button.h"
#include "ui/view_text.h"
#include "ui_harness.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

using test::ItemSpec;
using test::makeItem;
using test::UiHarness;

QList<ScanItem> twoItems()
{
    return {makeItem({.name = u"Intel Tool"_s,
                      .status = CompatibilityStatus::needsRosetta,
                      .vendor = u"Acme"_s}),
            makeItem({.name = u"Native One"_s, .vendor = u"Zeta"_s})};
}

// The window shown and active with its first item selected; the welcome sheet (a dialog with
// a default button, as the real one) is closed unless the test wants to see it.
struct KeyboardWindow {
    explicit KeyboardWindow(UiHarness &harness, bool keepSheet = false)
        : view(harness.coordinator(), QStringList{u"archvane"_s})
    {
        view.setWelcomeSheetFactory([this](std::function<void()> onDismiss) {
            auto *dialog = new QDialog;
            auto *start = new QPushButton(u"Los"_s);
            start->setDefault(true);
            (new QVBoxLayout(dialog))->addWidget(start);
            QObject::connect(start, &QPushButton::clicked, dialog, &QDialog::accept);
            QObject::connect(dialog, &QDialog::accepted, dialog, onDismiss);
            sheet = dialog;
            return dialog;
        });
        view.show();
        QTest::qWait(0);
        QCoreApplication::processEvents();
        if (!keepSheet && sheet)
            sheet->accept();
        QCoreApplication::processEvents();
        const QList<ScanItem> &items = harness.coordinator().results().filteredItems();
        if (!items.isEmpty())
            harness.coordinator().filters().setSelection(items.first().id);
        QWidget *active = keepSheet && sheet ? static_cast<QWidget *>(sheet.data()) : &view;
        active->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(active));
    }

    // Which region holds the focus.
    QString region() const
    {
        QWidget *focused = QApplication::focusWidget();
        if (!focused)
            return u"none"_s;
        if (view.sidebar()->isAncestorOf(focused))
            return u"sidebar:"_s + focused->objectName();
        if (view.toolbar()->isAncestorOf(focused) && focused != view.searchField())
            return u"toolbar"_s;
        if (focused == view.searchField())
            return u"search"_s;
        if (view.summaryHeader()->isAncestorOf(focused))
            return u"summary"_s;
        if (focused == view.resultsTable()->table())
            return u"table"_s;
        if (view.detail()->isAncestorOf(focused))
            return u"detail:"_s + focused->objectName();
        return u"other:"_s + focused->metaObject()->className();
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }

    ContentView view;
    QPointer<QDialog> sheet;
};

TEST(KeyboardTest, TabMovesBetweenRegionsAndArrowsInsideThem)
{
    UiHarness harness({}, twoItems());
    KeyboardWindow window(harness);
    window.view.sidebar()->row(u"status:all"_s)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(window.region(), u"sidebar:status:all"_s);

    // Down moves to the next row; Tab then leaves the sidebar, whatever row it is on.
    window.press(Qt::Key_Down);
    const QString secondRow = window.region();
    EXPECT_TRUE(secondRow.startsWith(u"sidebar:status:"_s) && secondRow != u"sidebar:status:all"_s)
        << secondRow.toStdString();
    window.press(Qt::Key_Tab);
    EXPECT_EQ(window.region(), u"toolbar"_s);
    // Right walks the toolbar's items; Tab goes on to the search field.
    QWidget *firstItem = QApplication::focusWidget();
    window.press(Qt::Key_Right);
    EXPECT_NE(QApplication::focusWidget(), firstItem);
    EXPECT_EQ(window.region(), u"toolbar"_s);
    window.press(Qt::Key_Tab);
    EXPECT_EQ(window.region(), u"search"_s);
    // Then the summary: its verdict row, the tiles as one stop, and on to the table.
    const SummaryHeaderView *summary = window.view.summaryHeader();
    window.press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), summary->attentionRow());
    window.press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), summary->tiles().first().button);
    window.press(Qt::Key_Tab);
    EXPECT_EQ(window.region(), u"table"_s);

    // Inside the table the arrows move the selection, Ctrl+Tab leaves it alone, and Tab
    // leaves the table for the detail's buttons.
    const auto selected = [&] { return harness.coordinator().results().selection(); };
    const auto before = selected();
    window.press(Qt::Key_Down);
    EXPECT_NE(selected(), before);
    const auto moved = selected();
    window.press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(selected(), moved);
    window.press(Qt::Key_Tab);
    EXPECT_TRUE(window.region().startsWith(u"detail:"_s)) << window.region().toStdString();

    // On to the end of the detail and round to the sidebar's row focused last; Shift+Tab back.
    QStringList visited;
    for (int i = 0; i < 20 && window.region().startsWith(u"detail:"_s); ++i) {
        visited << window.region();
        window.press(Qt::Key_Tab);
    }
    EXPECT_EQ(window.region(), secondRow) << visited.join(u", "_s).toStdString();
    window.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(window.region(), visited.last());
}

// The tiles are one region: the arrow keys walk them (without wrapping), Space and Return
// choose a tile's filter, Tab leaves them and comes back to the tile focused last.
TEST(KeyboardTest, TheTilesAreOneRegion)
{
    UiHarness harness({}, twoItems());
    KeyboardWindow window(harness);
    const QList<SummaryHeaderView::Tile> &tiles = window.view.summaryHeader()->tiles();
    const auto focusedTile = [&] {
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            if (tiles[i].button == QApplication::focusWidget())
                return int(i);
        }
        return -1;
    };
    QStringList names;
    for (const SummaryHeaderView::Tile &tile : tiles)
        names << tile.button->accessibleName();
    EXPECT_EQ(names,
              (QStringList{u"Alle: 2"_s, u"Benötigt Rosetta 2: 1"_s, u"Teilweise betroffen: 0"_s,
                           u"Native verfügbar: 0"_s, u"Bereit: 1"_s}));

    window.view.summaryHeader()->attentionRow()->setFocus(Qt::TabFocusReason);
    window.press(Qt::Key_Tab);
    ASSERT_EQ(focusedTile(), 0);
    window.press(Qt::Key_Left);
    EXPECT_EQ(focusedTile(), 0) << "the first tile stays";
    for (int expected : {1, 2, 3, 4, 4}) {
        window.press(Qt::Key_Right);
        EXPECT_EQ(focusedTile(), expected);
    }
    window.press(Qt::Key_Left);
    ASSERT_EQ(focusedTile(), 3);
    EXPECT_EQ(harness.coordinator().results().statusFilter(), StatusFilter::all)
        << "moving chooses nothing";

    window.press(Qt::Key_Space);
    EXPECT_EQ(harness.coordinator().results().statusFilter(), StatusFilter::switchToNative);
    EXPECT_EQ(harness.count(u"status_filter_changed"_s), 1);
    window.press(Qt::Key_Right);
    window.press(Qt::Key_Return);
    EXPECT_EQ(harness.coordinator().results().statusFilter(), StatusFilter::ready);
    EXPECT_EQ(harness.count(u"status_filter_changed"_s), 2);
    EXPECT_EQ(focusedTile(), 4);

    window.press(Qt::Key_Tab);
    EXPECT_EQ(window.region(), u"table"_s);
    window.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focusedTile(), 4);
    window.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.view.summaryHeader()->attentionRow());

    // A filter chosen elsewhere (the mouse, the sidebar) is where Tab enters the tiles next.
    QTest::mouseClick(tiles[2].button, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), window.view.summaryHeader()->attentionRow());
    window.press(Qt::Key_Tab);
    EXPECT_EQ(focusedTile(), 2);
}

// A row activated by the keyboard is made anew with its counts; the focus stays on it.
TEST(KeyboardTest, ActivatingASidebarRowKeepsTheFocusOnIt)
{
    // A ready tool of its own kind: its row goes with the status chosen, so the rows are made
    // anew.
    QList<ScanItem> items = twoItems();
    items.append(makeItem({.name = u"Native Tool"_s, .kind = ItemKind::commandLineTool}));
    UiHarness harness({}, items);
    KeyboardWindow window(harness);
    window.view.sidebar()->row(u"status:all"_s)->setFocus(Qt::TabFocusReason);
    window.press(Qt::Key_Down);
    const QString row = window.region();
    QPointer<QWidget> old = QApplication::focusWidget();
    window.press(Qt::Key_Space);
    EXPECT_NE(harness.coordinator().results().statusFilter(), StatusFilter::all);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull()); // the row really was rebuilt
    EXPECT_EQ(window.region(), row);
    EXPECT_TRUE(QApplication::focusWidget()->property("active").toBool());

    // Return chooses a row as Space does.
    const StatusFilter before = harness.coordinator().results().statusFilter();
    window.press(Qt::Key_Down);
    const QString next = window.region();
    window.press(Qt::Key_Return);
    EXPECT_NE(harness.coordinator().results().statusFilter(), before);
    EXPECT_EQ(window.region(), next);
    EXPECT_TRUE(QApplication::focusWidget()->property("active").toBool());
}

// Every stop of Tab looks different with the focus than without, in light and in dark.
TEST(KeyboardTest, EveryStopShowsItsFocus)
{
    UiHarness harness({}, twoItems());
    KeyboardWindow window(harness);
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        applyAppearance(mode);
        QCoreApplication::processEvents();
        window.view.sidebar()->row(u"status:all"_s)->setFocus(Qt::TabFocusReason);
        QSet<QWidget *> seen;
        for (QWidget *stop = QApplication::focusWidget(); stop && !seen.contains(stop);
             stop = QApplication::focusWidget()) {
            seen.insert(stop);
            const QRect area(stop->mapTo(&window.view, QPoint(0, 0)), stop->size());
            QCoreApplication::processEvents();
            const QImage focused = window.view.grab(area).toImage();
            window.view.setFocus(Qt::OtherFocusReason); // the window itself shows no ring
            QCoreApplication::processEvents();
            const QImage unfocused = window.view.grab(area).toImage();
            EXPECT_NE(focused, unfocused)
                << stop->metaObject()->className() << " " << stop->objectName().toStdString();
            stop->setFocus(Qt::TabFocusReason);
            window.press(Qt::Key_Tab);
        }
        EXPECT_GE(seen.size(), 6);
    }
    applyAppearance(AppearanceMode::light);
}

// Each menu and each entry has an access key of its own, in both languages.
TEST(KeyboardTest, MenusHaveAccessKeysOfTheirOwn)
{
    UiHarness harness;
    KeyboardWindow window(harness);
    for (AppLanguage language : {AppLanguage::german, AppLanguage::english}) {
        ViewLanguage::instance().setLanguage(language);
        const auto keysOf = [](const QList<QAction *> &actions) {
            QStringList keys;
            for (const QAction *action : actions) {
                const qsizetype at = action->text().indexOf(u'&');
                EXPECT_GE(at, 0) << action->text().toStdString();
                keys << action->text().mid(at + 1, 1).toLower();
            }
            return keys;
        };
        const QList<QAction *> menus = window.view.menuBar()->actions();
        const QStringList titles = keysOf(menus);
        EXPECT_EQ(QSet<QString>(titles.cbegin(), titles.cend()).size(), titles.size());
        for (const QAction *menu : menus) {
            const QStringList entries = keysOf(menu->menu()->actions());
            EXPECT_EQ(QSet<QString>(entries.cbegin(), entries.cend()).size(), entries.size())
                << entries.join(u' ').toStdString();
        }
    }
    ViewLanguage::instance().setLanguage(AppLanguage::german);
}

TEST(KeyboardTest, ControlQQuits)
{
    UiHarness harness;
    KeyboardWindow window(harness);
    QSignalSpy quit(window.view.quitCommand(), &QAction::triggered);
    QTest::keyClick(&window.view, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 1);
}

// While the welcome sheet is open the focus is in it, also when the main window is
// activated, Tab stays in it, and Return closes it.
TEST(KeyboardTest, TheWelcomeSheetHoldsTheFocusAndReturnClosesIt)
{
    UiHarness harness;
    KeyboardWindow window(harness, true);
    ASSERT_TRUE(window.sheet);
    EXPECT_EQ(QApplication::activeModalWidget(), window.sheet.data());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(window.sheet->isAncestorOf(QApplication::focusWidget()));
    window.view.activateWindow();
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), window.sheet.data());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(window.sheet->isAncestorOf(QApplication::focusWidget()));
    window.press(Qt::Key_Tab);
    EXPECT_TRUE(window.sheet->isAncestorOf(QApplication::focusWidget()));
    window.press(Qt::Key_Return);
    EXPECT_FALSE(window.view.showWelcome());
    EXPECT_TRUE(!window.sheet || !window.sheet->isVisible());
}

} // namespace
} // namespace archvane
