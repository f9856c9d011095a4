/*
 * Drives the main window from outside: commands are triggered, keys typed and buttons clicked,
 * then the window's texts, enabled states and rows are read back. A UiHarness stands behind the
 * window with the coordinator, a scan that can be held at a gate or switched to the real engine,
 * and a record of the prompts, notices and opened addresses. A test creates the harness first and
 * the Window on it second, because the view works on the harness's coordinator. Language is shared
 * by the whole process and starts as German here, so tests that switch it go back to German at the
 * end.
 */
#include "ui/content_view.h"

#include "persistence/scan_cache_store.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"
#include "ui/detail_view.h"
#include "ui/full_disk_access_banner.h"
#include "ui/results_table_model.h"
#include "ui/results_table_view.h"
#include "ui/settings_view.h"
#include "ui/sidebar_view.h"
#include "ui/summary_header_view.h"
#include "ui/toolkit/appearance.h"
#include "ui/toolkit/colours.h"
#include "ui/toolkit/menu_button.h"
#include "ui/toolkit/plain_button.h"
#include "ui/toolkit/prominent_button.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/text_styles.h"
#include "ui/toolkit/unavailable_content_view.h"
#include "ui/view_text.h"
#include "ui_harness.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

using test::contrastRatio;
using test::ItemSpec;
using test::makeItem;
using test::UiHarness;

// Two items share the vendor Acme and one belongs to Zeta, so a search or filter for Zeta leaves
// one row of three and one for Acme leaves two. Only the first needs Rosetta. Tests count on these
// names, vendors and the number three.
QList<ScanItem> threeItems()
{
    return {makeItem({.name = u"Intel Tool"_s,
                      .status = CompatibilityStatus::needsRosetta,
                      .vendor = u"Acme"_s}),
            makeItem({.name = u"Native One"_s, .vendor = u"Acme"_s}),
            makeItem({.name = u"Other"_s, .vendor = u"Zeta"_s})};
}

// A main window on the harness's coordinator; the welcome sheet is a plain dialog that
// counts how often it was made.
struct Window {
    // The program's name goes first, as in a real argument list, so the extra arguments follow
    // from index 1. The view keeps working on the harness's coordinator, so the harness has to
    // outlive this object; declaring it first in the test ensures that.
    explicit Window(UiHarness &harness, QStringList arguments = {})
        : view(harness.coordinator(), QStringList{u"archvane"_s} + arguments)
    {
        // The factory captures this, so a Window must stay where it was built; a copy or a move
        // would leave the view counting on the old object.
        view.setWelcomeSheetFactory([this](std::function<void()> onDismiss) {
            ++welcomeSheets;
            auto *dialog = new QDialog;
            // Only accept() reports back to the view. Tests therefore close the sheet with
            // accept(); a rejected dialog would not call onDismiss.
            QObject::connect(dialog, &QDialog::accepted, dialog, onDismiss);
            return dialog;
        });
    }
    // Shows the window and lets the event loop run, so that what the window queues for its start,
    // such as the welcome sheet and the first scan, has happened before the test looks. Without a
    // cached scan or seed data this starts a scan.
    void showAndStart()
    {
        view.show();
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }

    ContentView view;
    // The factory touches this counter only after the constructor's body has installed it, when
    // both members exist, so their order of declaration does no harm.
    int welcomeSheets = 0;
};

TEST(ContentViewTest, WindowTitleSizesAndColumns)
{
    UiHarness harness;
    Window window(harness);
    EXPECT_EQ(window.view.windowTitle(), u"Archvane"_s);
    EXPECT_EQ(window.view.minimumSize(), QSize(1180, 720));
    EXPECT_EQ(window.view.size(), QSize(1440, 880));

    // From left to right the columns are sidebar, content and detail. The exact count is asserted
    // first because the loop below reads widget(0) to widget(2).
    QSplitter *columns = window.view.splitter();
    ASSERT_EQ(columns->count(), 3);
    struct Width {
        int minimum, maximum;
    };
    // QWIDGETSIZE_MAX is Qt's default maximum, meaning no limit: the content column takes the
    // spare width while the two outer ones stay within their ranges.
    const Width widths[] = {{220, 300}, {560, QWIDGETSIZE_MAX}, {300, 460}};
    for (int i = 0; i < 3; ++i) {
        // The content column is wider where the table's narrowest columns need it.
        if (i == 1)
            EXPECT_GE(columns->widget(i)->minimumWidth(), widths[i].minimum);
        else
            EXPECT_EQ(columns->widget(i)->minimumWidth(), widths[i].minimum) << i;
        EXPECT_EQ(columns->widget(i)->maximumWidth(), widths[i].maximum) << i;
    }
    // The splitter shares out its width when it is laid out, so the sizes are read after show().
    // Of 1440 pixels the outer columns take 230 and 310; the middle one gets the remaining 900
    // less the handles and is left unchecked.
    window.view.show();
    const QList<int> sizes = columns->sizes();
    EXPECT_EQ(sizes[0], 230);
    EXPECT_EQ(sizes[2], 310);
}

TEST(ContentViewTest, ToolbarTitlesTooltipsAndSearchPrompt)
{
    UiHarness harness;
    Window window(harness);
    EXPECT_EQ(window.view.scanAction()->text(), u"Scannen"_s);
    // The keys as this platform writes them: "Strg+R" here, "⌘R" on the Mac.
    const QString rescanKey =
        window.view.rescanCommand()->shortcut().toString(QKeySequence::NativeText);
    // Both key texts are taken from the actions themselves, so the tooltips below can be checked
    // on a platform that writes its shortcuts differently.
    const QString settingsKey =
        window.view.settingsAction()->shortcut().toString(QKeySequence::NativeText);
#ifndef Q_OS_MACOS
    // Off the Mac, Qt writes the modifier as a translated word, so this also shows that Qt's own
    // German texts are in use.
    EXPECT_EQ(rescanKey, u"Strg+R"_s);
    EXPECT_EQ(settingsKey, u"Strg+,"_s);
#endif
    EXPECT_EQ(window.view.scanAction()->toolTip(),
              u"Mac erneut scannen – findet Apps & Komponenten, die Rosetta 2 benötigen (%1)"_s.arg(
                  rescanKey));
    EXPECT_EQ(
        window.view.settingsAction()->toolTip(),
        u"Einstellungen öffnen – Sprache, Erscheinungsbild & Rechtliches (%1)"_s.arg(settingsKey));
    EXPECT_EQ(window.view.checkUpdatesAction()->text(), u"Updates prüfen"_s);
    EXPECT_EQ(window.view.exportButton()->text(), u"Exportieren"_s);
    EXPECT_EQ(window.view.settingsAction()->iconText(), u"Einstellungen"_s);
    EXPECT_EQ(window.view.searchField()->placeholderText(), u"Name, Hersteller, Pfad …"_s);
    QStringList entries;
    // The order counts as well as the texts: the export test further down triggers these entries
    // by position, 0 for CSV, 1 for JSON and 2 for Markdown.
    for (QAction *action : window.view.exportMenu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{u"Als CSV exportieren …"_s, u"Als JSON exportieren …"_s,
                                    u"Als Markdown-Bericht …"_s, u"Als NDJSON exportieren …"_s}));
    // Menu entries carry an access key ("&"); the toolbar shows the text without it.
    EXPECT_EQ(window.view.rescanCommand()->iconText(), u"Erneut scannen"_s);
    // Qt::CTRL stands for the Command key on the Mac, so this one comparison holds on both kinds
    // of platform.
    EXPECT_EQ(window.view.rescanCommand()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(window.view.scanFoldersCommand()->iconText(), u"Ordner scannen …"_s);
    // No command anywhere opens a second main window.
    for (QAction *menu : window.view.menuBar()->actions()) {
        // Looks at the direct entries of each top-level menu; each of these must own a menu, since
        // the pointer is used unchecked.
        for (QAction *action : menu->menu()->actions())
            EXPECT_NE(action->shortcut(), QKeySequence(QKeySequence::New));
    }
}

// The View menu has its own title; "Darstellung" is the settings' appearance section.
TEST(ContentViewTest, TheViewMenuIsCalledView)
{
    UiHarness harness;
    Window window(harness);
    const QList<QAction *> menus = window.view.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    // The lists are compared whole, so an entry added, removed or moved in either menu fails the
    // test, not only a renamed one.
    EXPECT_EQ(menus.first()->menu()->actions(), QList<QAction *>{window.view.quitCommand()});
    EXPECT_EQ(menus.last()->iconText(), u"Ansicht"_s);
    EXPECT_EQ(menus.last()->menu()->actions(),
              (QList<QAction *>{window.view.rescanCommand(), window.view.scanFoldersCommand(),
                                window.view.settingsAction()}));
    // The menus list was fetched before the switch, so the new title has to appear on the existing
    // action; a menu bar built anew would not satisfy this.
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    EXPECT_EQ(menus.last()->iconText(), u"View"_s);
    // The language belongs to the process and not to the window, so leaving it on English would
    // change the texts that later tests expect.
    ViewLanguage::instance().setLanguage(AppLanguage::german);
}

TEST(ContentViewTest, ToolbarAndSearchFieldSitOverTheContentColumn)
{
    UiHarness harness;
    Window window(harness);
    window.showAndStart();
    // The toolbar, the search field and the columns have different parents, so their own positions
    // cannot be compared. Each rectangle is mapped to the window's coordinates first.
    const auto inWindow = [&](QWidget *widget) {
        return QRect(widget->mapTo(&window.view, QPoint(0, 0)), widget->size());
    };
    const QRect content = inWindow(window.view.splitter()->widget(1));
    // The casts give both pointers one type, which the braced list of the loop needs.
    for (QWidget *widget : {static_cast<QWidget *>(window.view.toolbar()),
                            static_cast<QWidget *>(window.view.searchField())}) {
        const QRect area = inWindow(widget);
        EXPECT_GE(area.left(), content.left()) << widget->objectName().toStdString();
        EXPECT_LE(area.right(), content.right()) << widget->objectName().toStdString();
        // Both sit above the summary header, so the order from top to bottom is checked along with
        // the left and right edges.
        EXPECT_LT(area.top(), inWindow(window.view.summaryHeader()).top());
    }
}

// The strongest contrast between the title of a tool button, as drawn right of its symbol,
// and the toolbar behind it.
double titleContrast(const QImage &image, int titleStart, const QColor &background)
{
    // 1.0 is the ratio of a colour to itself and the lowest there can be, so a title that was not
    // drawn at all gives 1.0 and fails the caller's limit.
    double strongest = 1.0;
    // Two pixels at the right, top and bottom edges are left out, so a border drawn there does not
    // count as text.
    for (int x = titleStart; x < image.width() - 2; ++x) {
        for (int y = 2; y < image.height() - 2; ++y)
            strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), background));
    }
    // The maximum is used because smoothed glyph edges blend into the background; only the core of
    // a stroke shows the real text colour.
    return strongest;
}

TEST(ContentViewTest, TheExportButtonFollowsALiveAppearanceSwitch)
{
    // The three items matter: without items the export button is disabled, and a disabled title is
    // drawn in another colour.
    UiHarness harness({}, threeItems());
    Window window(harness);
    window.showAndStart();
    MenuButton *button = window.view.exportButton();
    ASSERT_TRUE(button->isEnabled());
    // Going through both modes twice covers the change in each direction, and also a return to a
    // mode drawn before, where a kept picture or palette would show.
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark, AppearanceMode::light,
                                AppearanceMode::dark}) {
        SCOPED_TRACE(serializedName(mode).toStdString());
        applyAppearance(mode);
        // The change of palette reaches the widgets through events, so these are handled before
        // the colours are read and the button is grabbed.
        QCoreApplication::processEvents();
        const QColor toolbar = window.view.toolbar()->palette().color(QPalette::Window);
        const QImage image = button->grab().toImage();
        // Drawn on the toolbar like the other items, not on a patch of the old palette.
        EXPECT_EQ(image.pixelColor(1, 1), toolbar);
        // The scan starts right of the symbol: with an icon 16 pixels wide it would begin at
        // column 24. A visible symbol therefore cannot make up for an unreadable title.
        EXPECT_GE(titleContrast(image, button->iconSize().width() + 8, toolbar), 4.5);
    }
    // Its menu still opens from it.
    EXPECT_EQ(button->menu(), window.view.exportMenu());
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
}

// At the default size the short texts stay whole: the verdict wraps, so it gives way first.
TEST(ContentViewTest, UpdateSourceAndVendorNamesFitAtTheDefaultSize)
{
    UiHarness harness({}, QList<ScanItem>{makeItem({.name = u"Channel Strip"_s,
                                                    .status = CompatibilityStatus::needsRosetta,
                                                    .vendor = u"Nordlicht Audio UG"_s})});
    Window window(harness);
    window.showAndStart();
    // The widths below mean something only at the default size, so the test stops if the shown
    // window was given another one.
    ASSERT_EQ(window.view.size(), QSize(1440, 880));
    QTableView *table = window.view.resultsTable()->table();
    const QHeaderView *header = table->horizontalHeader();
    for (AppLanguage language : {AppLanguage::german, AppLanguage::english}) {
        ViewLanguage::instance().setLanguage(language);
        const QModelIndex row = table->model()->index(0, 0);
        // Works out the width a cell needs from the text it shows now, in the font of the given
        // style. It is called after each switch, since the update source's text changes with the
        // language.
        const auto needs = [&](int column, TextStyle style) {
            const QString text = row.siblingAtColumn(column).data().toString();
            return QFontMetrics(textFont(style)).horizontalAdvance(text) + 12; // the cell's padding
        };
        EXPECT_GE(header->sectionSize(ResultsTableModel::vendorColumn),
                  needs(ResultsTableModel::vendorColumn, TextStyle::body));
        EXPECT_GE(header->sectionSize(ResultsTableModel::updateColumn),
                  needs(ResultsTableModel::updateColumn, TextStyle::caption))
            << row.siblingAtColumn(ResultsTableModel::updateColumn).data().toString().toStdString();
        // The upper limit shows that the verdict's column has given up its width to the others,
        // and that the names do not fit merely because every column is wide.
        EXPECT_LT(header->sectionSize(ResultsTableModel::assessmentColumn), 290);
        // And nothing scrolls sideways.
        EXPECT_LE(header->length(), table->viewport()->width());
    }
    ViewLanguage::instance().setLanguage(AppLanguage::german);
}

// "Ordner scannen …" asks for folders and scans them; a cancelled chooser scans nothing, and
// the packages found are listed under their own kind.
TEST(ContentViewTest, ScanFoldersAsksForFoldersAndListsPackages)
{
    UiHarness harness;
    Window window(harness);
    // An empty list stands for a cancelled chooser. The prompt is counted all the same, while no
    // scan may start from it.
    harness.actions().chosenFolders = {};
    window.view.scanFoldersCommand()->trigger();
    EXPECT_EQ(harness.actions().folderPrompts, 1);
    EXPECT_EQ(harness.scanRuns(), 0);

    // The gate holds the scan back, so that the disabled command can be seen while it runs;
    // otherwise the scan could be over before the check.
    harness.scan().closeGate();
    harness.scan().result = {makeItem({u"fsevents-lite"_s,
                                       CompatibilityStatus::needsRosetta,
                                       ItemKind::package,
                                       std::nullopt,
                                       UpdateSource::unsigned_,
                                       {u"build/Release/watcher.node"_s}})};
    harness.actions().chosenFolders = {u"/Users/anna/web"_s};
    window.view.scanFoldersCommand()->trigger();
    // The command must be off during the scan, or a second choice of folders could be made while
    // the first is still being worked on.
    EXPECT_FALSE(window.view.scanFoldersCommand()->isEnabled());
    harness.finishScan();
    // The count covers both triggers, so one run also confirms that the cancelled chooser started
    // nothing later.
    EXPECT_EQ(harness.scanRuns(), 1);
    EXPECT_EQ(harness.scan().folders, QStringList{u"/Users/anna/web"_s});
    // The kinds offered come from the items present. With a package as the sole result, no other
    // kind may appear.
    EXPECT_EQ(harness.coordinator().results().availableKinds(), QList<ItemKind>{ItemKind::package});
    EXPECT_EQ(displayName(ItemKind::package), u"Pakete"_s);
    // The next scan of the Mac looks at the fixed locations again.
    EXPECT_TRUE(harness.coordinator().session().options().folders.isEmpty());
}

// The whole way on the shown window: the real engine walks the sample tree, its packages
// go beside the Mac's items in the table, under their own kind, and a package's detail lists
// its files.
TEST(ContentViewTest, AFolderScanOfTheSampleTreeShowsItsPackages)
{
    UiHarness harness({}, threeItems());
    Window window(harness);
    window.showAndStart();
    // The sheet exists because showAndStart() has opened it; findChild would give null before
    // that, and the pointer is used unchecked.
    window.view.findChild<QDialog *>()->accept();
    // From here on the canned result is not used: the scan reads real files from the folders
    // chosen below.
    harness.scan().realEngine = true;
    // The macro holds a plain string literal. Joined with the literals on either side, it takes on
    // the u prefix and the _s suffix, and so becomes a QString.
    harness.actions().chosenFolders = {u"" ARCHVANE_SAMPLE_TREE ""_s};
    window.view.scanFoldersCommand()->trigger();
    // The real engine ends in its own time, so the test polls for up to a minute and stops on a
    // timeout, as the rest reads the finished result.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !harness.coordinator().session().isScanning(); }, 60000));

    const ResultsTableModel *model = window.view.resultsTable()->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, ResultsTableModel::nameColumn).data().toString();
    // Sorting makes the check independent of the table's order. It compares character codes, which
    // puts capitals before small letters: "Widget" comes before "broken-meta". Three names are
    // from the cached scan and eight from the sample tree.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Intel Tool"_s, u"Native One"_s, u"Other"_s, u"Widget"_s,
                                  u"broken-meta"_s, u"fsevents-lite"_s, u"imagekit"_s,
                                  u"nokolite"_s, u"numfast"_s, u"old-sdk"_s, u"tools"_s}));
    SidebarView *sidebar = window.view.sidebar();
    // A folder scan that replaced the whole list would leave packages alone and no row for
    // applications.
    EXPECT_NE(sidebar->row(u"kind:application"_s), nullptr);
    // A missing row gives an empty text, so the comparison fails with a message where a null
    // pointer would end the run.
    const auto kindTitle = [&] {
        PlainButton *row = sidebar->row(u"kind:package"_s);
        return row ? row->findChildren<StyledLabel *>().first()->text() : QString();
    };
    EXPECT_EQ(kindTitle(), u"Pakete"_s);

    // The iterators come from separate calls of items() and are compared with a third, so nothing
    // may change the list until the item's id has been taken.
    const auto watcher =
        std::find_if(harness.coordinator().results().items().cbegin(),
                     harness.coordinator().results().items().cend(),
                     [](const ScanItem &item) { return item.name == u"fsevents-lite"_s; });
    ASSERT_NE(watcher, harness.coordinator().results().items().cend());
    harness.coordinator().filters().setSelection(watcher->id);
    // The detail is read only after the events are handled, so it has had the chance to follow the
    // new selection.
    QCoreApplication::processEvents();
    const auto *list = window.view.detail()->findChild<QAbstractItemView *>(u"helpers:list"_s);
    ASSERT_NE(list, nullptr);
    QStringList files;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        files << list->model()->index(row, 0).data().toString();
    EXPECT_EQ(files, QStringList{u"build/Release/watcher.node"_s});
}

// Scanning a mounted volume, the chooser starts on the volume and takes only its folders,
// which the scan looks for as paths of that system. A folder off the volume is refused, one
// without native code leaves the list as it was (both with a message), and a folder's
// packages go beside the last scan's items, replacing those of an earlier folder scan, in
// the list and in the cache.
TEST(ContentViewTest, AFolderScanOfAVolumeKeepsTheScan)
{
    test::TempDir volume;
    // A real Intel binary is needed here, because the engine examines the file's content; an empty
    // file of the same name would not do as native code.
    const std::optional<QByteArray> intel = test::readFile(test::fixturePath(u"x86_64"_s));
    ASSERT_TRUE(intel);
    volume.write(u"Users/anna/web/build/watcher.node"_s, *intel);
    const QString empty = volume.mkdir(u"Users/anna/notes"_s);
    test::TempDir elsewhere;
    // The three items act as the last scan of this volume, and the locations make the temporary
    // folder the root that is scanned.
    UiHarness harness({}, threeItems(), UiHarness::DiskAccess::granted,
                      ScanLocations{volume.path(), std::nullopt});
    Window window(harness);
    harness.scan().realEngine = true;
    const auto sortedNames = [](const QList<ScanItem> &items) {
        QStringList names;
        for (const ScanItem &item : items)
            names << item.name;
        names.sort();
        return names;
    };
    const auto names = [&] { return sortedNames(harness.coordinator().results().items()); };
    // Chooses one folder, triggers the command and waits for the end. When the folder is refused
    // no scan is running, and the wait returns at once.
    const auto scanFolder = [&](const QString &folder) {
        harness.actions().chosenFolders = {folder};
        window.view.scanFoldersCommand()->trigger();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !harness.coordinator().session().isScanning(); }, 20000));
    };
    // Capitals sort before small letters, so adding "build" at the end of this list keeps it in
    // sorted order for the comparisons below.
    const QStringList mac{u"Intel Tool"_s, u"Native One"_s, u"Other"_s};

    scanFolder(elsewhere.path());
    // The chooser has opened once so far, and at the volume's root instead of a folder of the
    // running system.
    EXPECT_EQ(harness.actions().chooserStarts, QStringList{volume.path()});
    EXPECT_EQ(harness.actions().notices,
              QStringList{u"off volume: "_s + elsewhere.path() + u" / "_s + volume.path()});
    // The refusal comes before the engine is asked: a folder off the volume has no path on the
    // scanned system.
    EXPECT_EQ(harness.scanRuns(), 0);

    scanFolder(empty);
    // The volume's own path is cut from the front: a folder at <volume>/Users/anna/notes is handed
    // on as /Users/anna/notes.
    EXPECT_EQ(harness.scan().folders, QStringList{u"/Users/anna/notes"_s});
    // Named as the Mac sees it, as the list and the reports name paths.
    EXPECT_EQ(harness.actions().notices.last(), u"nothing found: /Users/anna/notes"_s);
    EXPECT_EQ(names(), mac);

    // The second round tells replacing from adding. Both rounds must end with the three items and
    // one "build"; a list that only grew would hold "build" twice after the second.
    for (int round = 0; round < 2; ++round) {
        scanFolder(volume.file(u"Users/anna/web"_s));
        EXPECT_EQ(harness.scan().folders, QStringList{u"/Users/anna/web"_s});
        EXPECT_EQ(names(), mac + QStringList{u"build"_s});
    }
    // The two notices are those of the refused and the empty folder, so neither successful round
    // has added one.
    EXPECT_EQ(harness.actions().notices.size(), 2);
    // The cache is written in the background. Loading it without waiting could read the state from
    // before the last round.
    ScanCacheStore::waitForBackgroundSaves();
    const std::optional<CachedScanSnapshot> cached =
        harness.coordinator().session().cacheStore().load();
    ASSERT_TRUE(cached);
    EXPECT_EQ(sortedNames(cached->items), mac + QStringList{u"build"_s});
}

// On a Mac disk mounted as its two halves, a folder of the Data volume is on the scanned Mac
// and is walked there.
TEST(ContentViewTest, AFolderOfASplitDisksDataVolumeIsScanned)
{
    test::TempDir disk;
    const std::optional<QByteArray> intel = test::readFile(test::fixturePath(u"x86_64"_s));
    ASSERT_TRUE(intel);
    // The system half gets nothing but this file, and the chosen folder exists in the Data half
    // alone. Looking for it below "Mac" would find no package.
    disk.write(u"Mac/System/Library/CoreServices/SystemVersion.plist"_s, "<plist/>");
    disk.write(u"Mac - Data/Users/anna/web/build/watcher.node"_s, *intel);
    ScanLocations locations{disk.file(u"Mac"_s), std::nullopt};
    // Both halves must be named: with the system root alone, the chosen folder would lie outside
    // the scanned volume.
    locations.dataRoot = disk.file(u"Mac - Data"_s);
    UiHarness harness({}, threeItems(), UiHarness::DiskAccess::granted, locations);
    Window window(harness);
    harness.scan().realEngine = true;
    harness.actions().chosenFolders = {disk.file(u"Mac - Data/Users/anna/web"_s)};
    window.view.scanFoldersCommand()->trigger();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !harness.coordinator().session().isScanning(); }, 20000));
    EXPECT_TRUE(harness.actions().notices.isEmpty())
        << harness.actions().notices.join(u", "_s).toStdString();
    // The root of the Data half is cut off just as the volume's root is elsewhere, so the folder
    // has the path it has on the running Mac.
    EXPECT_EQ(harness.scan().folders, QStringList{u"/Users/anna/web"_s});
    QStringList names;
    for (const ScanItem &item : harness.coordinator().results().items())
        names << item.name;
    // The package carries the name of the folder that holds watcher.node, here "build".
    EXPECT_TRUE(names.contains(u"build"_s)) << names.join(u", "_s).toStdString();
}

TEST(ContentViewTest, EnabledStatesFollowScanningAndItems)
{
    UiHarness harness;
    Window window(harness);
    ContentView &view = window.view;
    // Reads the four states afresh at each call, in a fixed order: scan, rescan, check for
    // updates, export. The window is never shown in this test, so no scan of its own start gets in
    // between.
    auto states = [&] {
        return std::vector<bool>{view.scanAction()->isEnabled(), view.rescanCommand()->isEnabled(),
                                 view.checkUpdatesAction()->isEnabled(),
                                 view.exportButton()->isEnabled()};
    };
    // No items, no scan: only scanning is possible.
    EXPECT_EQ(states(), (std::vector<bool>{true, true, false, false}));

    harness.coordinator().setItems(threeItems());
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true, true}));

    // While a scan runs, exporting the previous result stays possible.
    harness.scan().closeGate();
    // The gate is closed by now, so the scan stays in progress and its states can be read before
    // finishScan() lets it end.
    harness.scan().result = threeItems();
    harness.coordinator().scans().startScan();
    // Checking for updates is off as well although items are present; export alone remains,
    // working on the earlier result.
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false, true}));
    harness.finishScan();
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true, true}));

    // A scan that finds nothing leaves nothing to check or export.
    harness.scan().result = {};
    harness.coordinator().scans().startScan();
    harness.finishScan();
    EXPECT_EQ(states(), (std::vector<bool>{true, true, false, false}));
}

// Below "Zuletzt aktualisiert" the table never invites to a first scan: a scan that found
// nothing says so, in either language.
TEST(ContentViewTest, AScanThatFoundNothingShowsItsOwnEmptyState)
{
    UiHarness harness;
    Window window(harness);
    // There is no cached scan, so the first start begins one by itself, and its empty result leads
    // to the state examined here.
    window.showAndStart();
    harness.finishScan(); // the scan at the first start finds nothing
    ASSERT_EQ(harness.scanRuns(), 1);
    ResultsTableView *table = window.view.resultsTable();
    ASSERT_TRUE(table->showsEmptyState());
    EXPECT_TRUE(window.view.summaryHeader()->lastScanLabel()->isVisible());
    EXPECT_TRUE(window.view.summaryHeader()->lastScanLabel()->text().startsWith(
        u"Zuletzt aktualisiert: "_s));
    struct Case {
        AppLanguage language;
        QString title;
        QString description;
        QString action;
    };
    const Case cases[] = {
        {AppLanguage::german, u"Nichts gefunden"_s,
         u"Der Scan hat an den gewählten Orten keine Programme gefunden."_s, u"Jetzt scannen"_s},
        {AppLanguage::english, u"Nothing found"_s,
         u"The scan found no programs in the chosen locations."_s, u"Scan now"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // The empty state is on screen during the switch, so its title, description and button
        // have to change in place.
        ViewLanguage::instance().setLanguage(c.language);
        EXPECT_EQ(table->emptyState()->title(), c.title);
        EXPECT_EQ(table->emptyState()->description(), c.description);
        EXPECT_EQ(table->emptyState()->actionButton()->text(), c.action);
    }
    ViewLanguage::instance().setLanguage(AppLanguage::german);

    // Scanning again from there finds something: the table replaces the state.
    harness.scan().result = threeItems();
    // A real click covers the button's connection to the scan too, which calling the coordinator
    // directly would leave out.
    QTest::mouseClick(table->emptyState()->actionButton(), Qt::LeftButton);
    harness.finishScan();
    EXPECT_FALSE(table->showsEmptyState());
}

TEST(ContentViewTest, RescanShortcutStartsOneScan)
{
    UiHarness harness({}, threeItems());
    Window window(harness);
    window.showAndStart();
    // The cached items keep the window from scanning at its start, so the runs counted at the end
    // come from the key presses alone.
    ASSERT_EQ(harness.scanRuns(), 0);
    // The welcome sheet is window-modal; the command works once it is closed.
    window.view.findChild<QDialog *>()->accept();
    window.view.activateWindow();
    // Qt passes shortcuts to the active window only. Without this wait the key press could be
    // lost, and the test would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.view));
    // Held at the gate, the first scan is still running when the second key press arrives, which
    // is the case to be tested.
    harness.scan().closeGate();
    QTest::keyClick(&window.view, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(harness.coordinator().session().isScanning());
    QTest::keyClick(&window.view, Qt::Key_R, Qt::ControlModifier); // disabled while scanning
    harness.finishScan();
    EXPECT_EQ(harness.scanRuns(), 1);
}

TEST(ContentViewTest, SeedDataSkipsTheWelcomeSheetAndTheScan)
{
    // The flag goes to both sides, the harness here and the window's own arguments below, as each
    // is set up from its own list.
    UiHarness harness({u"UITEST_SEED_DATA"_s});
    Window window(harness, {u"UITEST_SEED_DATA"_s});
    window.showAndStart();
    EXPECT_FALSE(window.view.showWelcome());
    EXPECT_EQ(window.welcomeSheets, 0);
    EXPECT_EQ(harness.scanRuns(), 0);
    EXPECT_FALSE(harness.coordinator().session().isScanning());
    // The number of rows is asserted first because the loop below reads exactly two of them.
    ASSERT_EQ(window.view.resultsTable()->model()->rowCount(), 2);
    QStringList names;
    for (int row = 0; row < 2; ++row)
        names << window.view.resultsTable()->model()->index(row, 0).data().toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Demo Intel App"_s, u"Demo Native App"_s}));
}

TEST(ContentViewTest, FirstLaunchOpensTheWelcomeSheetAndScansBehindIt)
{
    UiHarness harness;
    // The gate has to be closed before the window starts; the first scan begins during
    // showAndStart() and could otherwise be over before the checks.
    harness.scan().closeGate();
    Window window(harness);
    window.showAndStart();
    EXPECT_TRUE(window.view.showWelcome());
    EXPECT_EQ(window.welcomeSheets, 1);
    EXPECT_TRUE(harness.coordinator().session().isScanning());
    EXPECT_TRUE(window.view.summaryHeader()->showsProgress());

    // Dismissing the sheet clears the flag; it opens again only at the next start.
    auto *sheet = window.view.findChild<QDialog *>();
    ASSERT_NE(sheet, nullptr);
    // Accepting runs onDismiss, which is how the view learns that the sheet is gone; the scan
    // behind it goes on.
    sheet->accept();
    EXPECT_FALSE(window.view.showWelcome());
    harness.finishScan();
    // Still one run: closing the sheet has not started another scan beside the one from the start.
    EXPECT_EQ(harness.scanRuns(), 1);
}

// The window is up before the cache file is read; whether the first scan starts is decided
// once it has been.
TEST(ContentViewTest, TheFirstScanWaitsForTheCacheToBeRead)
{
    // The same steps run with and without a cached scan. Only the outcome differs: three rows and
    // no scan, or no rows and one scan.
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached);
        // leavePending keeps the harness from reading the cache in advance, so that the window is
        // shown while the restore is still open.
        UiHarness harness({}, cached ? std::optional(threeItems()) : std::nullopt,
                          UiHarness::DiskAccess::granted, {}, UiHarness::Restore::leavePending);
        harness.scan().closeGate();
        Window window(harness);
        window.view.show();
        // At this moment the table is empty even in the cached case, because the items have not
        // arrived yet.
        EXPECT_TRUE(window.view.resultsTable()->showsEmptyState());
        QTRY_VERIFY(window.view.showWelcome());
        // The end of the restore is waited for before the next line asks whether a scan runs;
        // asked earlier, the answer would be no in both cases.
        QTRY_VERIFY(!harness.coordinator().session().isRestoring());
        EXPECT_EQ(harness.coordinator().session().isScanning(), !cached);
        EXPECT_EQ(window.view.resultsTable()->model()->rowCount(), cached ? 3 : 0);
        // With a cached scan there is nothing to finish, and the count below stays at 0.
        harness.finishScan();
        EXPECT_EQ(harness.scanRuns(), cached ? 0 : 1);
    }
}

TEST(ContentViewTest, CachedScanIsShownWithoutANewScan)
{
    UiHarness harness({}, threeItems());
    Window window(harness);
    window.showAndStart();
    // The sheet depends on the first launch and not on the cache, so it opens although the items
    // are already there.
    EXPECT_TRUE(window.view.showWelcome());
    EXPECT_EQ(harness.scanRuns(), 0);
    EXPECT_FALSE(harness.coordinator().session().isScanning());
    EXPECT_EQ(window.view.resultsTable()->model()->rowCount(), 3);
    EXPECT_FALSE(window.view.resultsTable()->showsEmptyState());
}

TEST(ContentViewTest, EveryChangeOfTheSearchTextLogsOneEvent)
{
    UiHarness harness({}, threeItems());
    Window window(harness);
    window.showAndStart();
    QLineEdit *search = window.view.searchField();
    // Typed key by key, "ac" makes two changes and the Backspace after it a third, which gives the
    // three events counted below.
    QTest::keyClicks(search, u"ac"_s);
    EXPECT_EQ(harness.coordinator().results().searchText(), u"ac"_s);
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(harness.coordinator().results().searchText(), u"a"_s);
    EXPECT_EQ(harness.count(u"search_text_changed"_s), 3);

    // Setting the same text again is no change; a change from elsewhere shows in the field.
    search->setText(u"a"_s);
    // This change goes the other way, from the coordinator to the field. Writing it into the field
    // must not count as typing, so the log stays at three events.
    harness.coordinator().filters().setSearchText(u"zeta"_s);
    EXPECT_EQ(search->text(), u"zeta"_s);
    EXPECT_EQ(harness.count(u"search_text_changed"_s), 3);
    // The search takes no notice of case: "zeta" finds the one item of the vendor Zeta.
    EXPECT_EQ(window.view.resultsTable()->model()->rowCount(), 1);
}

TEST(ContentViewTest, ExportsCoverTheWholeListWhateverTheFilters)
{
    test::TempDir out;
    UiHarness harness({}, threeItems());
    Window window(harness);
    // Both filters are set and their effect asserted first: with one item left of three, an export
    // of the visible rows would be noticed below.
    harness.coordinator().filters().setKindFilter(ItemKind::application);
    harness.coordinator().filters().setVendorFilter(u"Zeta"_s);
    ASSERT_EQ(harness.coordinator().results().filteredItems().size(), 1);

    // This is the answer to the next save prompt, so it is set before each export is triggered.
    harness.actions().saveTo = out.file(u"report.csv"_s);
    window.view.exportMenu()->actions().at(0)->trigger();
    harness.actions().saveTo = out.file(u"report.md"_s);
    window.view.exportMenu()->actions().at(2)->trigger();
    harness.actions().saveTo = out.file(u"report.json"_s);
    window.view.exportMenu()->actions().at(1)->trigger();
    // These are the names the app suggests, in the order of the exports, not the paths the files
    // were saved to. Markdown comes second because entry 2 was triggered before entry 1.
    EXPECT_EQ(harness.actions().savePrompts,
              (QStringList{u"rosetta-bericht.csv"_s, u"rosetta-bericht.md"_s,
                           u"rosetta-bericht.json"_s}));

    auto read = [&](const QString &name) {
        QFile file(out.file(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(file.readAll());
    };
    const QString csv = read(u"report.csv"_s);
    EXPECT_EQ(csv.split(u'\n', Qt::SkipEmptyParts).size(), 4); // the header and all three items
    const QString json = read(u"report.json"_s);
    for (const ScanItem &item : threeItems())
        EXPECT_TRUE(json.contains(item.name)) << item.name.toStdString();
    // The report lists the Intel item although the vendor filter hides it.
    EXPECT_TRUE(read(u"report.md"_s).contains(u"Intel Tool"_s));
}

// The probe runs at the start and after every finished scan; the banner follows it.
TEST(ContentViewTest, BannerShownOnlyWithoutFullDiskAccess)
{
    using Access = UiHarness::DiskAccess;
    // All four pairs of before and after are covered, so a banner that only ever appears, or only
    // ever goes away, fails in one of them.
    const struct {
        Access atStart;
        Access afterScan;
    } cases[] = {{Access::denied, Access::denied},
                 {Access::denied, Access::granted},
                 {Access::granted, Access::denied},
                 {Access::granted, Access::granted}};
    for (const auto &c : cases) {
        // Puts both values into one number for the failure message, the state at the start as the
        // tens and the one after the scan as the units.
        SCOPED_TRACE(int(c.atStart) * 10 + int(c.afterScan));
        UiHarness harness({}, threeItems(), c.atStart);
        Window window(harness);
        window.view.show();
        EXPECT_EQ(window.view.banner()->isVisible(), c.atStart == Access::denied);
        // The new state is set before the scan because the probe asks again when the scan
        // finishes. Set afterwards, it would go unnoticed here.
        harness.setDiskAccess(c.afterScan);
        harness.coordinator().scans().startScan();
        harness.finishScan();
        EXPECT_EQ(window.view.banner()->isVisible(), c.afterScan == Access::denied);
    }
}

TEST(ContentViewTest, BannerOpensTheFullDiskAccessPane)
{
    UiHarness harness;
    // The banner needs only the actions, so it is tested without a window. The address is recorded
    // by the harness and not opened.
    FullDiskAccessBanner banner(harness.coordinator().actions());
    banner.show();
    QTest::mouseClick(banner.openSettingsButton(), Qt::LeftButton);
    ASSERT_EQ(harness.actions().opened.size(), 1);
    EXPECT_TRUE(harness.actions().opened.first().toString().contains(u"Privacy_AllFiles"_s));
}

TEST(ContentViewTest, ViewsSwitchLanguageAtOnce)
{
    UiHarness harness({}, threeItems());
    Window window(harness);
    // The window has not been shown, so the texts have to follow the switch in hidden views too.
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    EXPECT_EQ(window.view.scanAction()->text(), u"Scan"_s);
    EXPECT_EQ(window.view.searchField()->placeholderText(), u"Name, vendor, path…"_s);
    EXPECT_EQ(window.view.banner()->openSettingsButton()->text(), u"Open System Settings"_s);
    // Column 1 holds the verdict; its title comes through the model, while the other texts here
    // belong to widgets.
    EXPECT_EQ(window.view.resultsTable()->model()->headerData(1, Qt::Horizontal).toString(),
              u"Assessment"_s);
    EXPECT_EQ(window.view.summaryHeader()->tiles().at(3).title->text(), u"Native available"_s);
    ViewLanguage::instance().setLanguage(AppLanguage::german);
    EXPECT_EQ(window.view.scanAction()->text(), u"Scannen"_s);
}

// The texts the model makes switch with the rest: the sidebar's statuses and kinds, the
// table's verdicts and update sources, the detail's verdict.
TEST(ContentViewTest, ModelTextsSwitchLanguageWithTheViews)
{
    UiHarness harness({}, threeItems());
    Window window(harness);
    window.showAndStart();
    // The detail shows a verdict for the selected item only, so one is selected before the texts
    // are compared.
    harness.coordinator().filters().setSelection(harness.coordinator().results().items()[0].id);
    QCoreApplication::processEvents();
    const auto rowTitle = [&](const QString &name) {
        PlainButton *row = window.view.sidebar()->row(name);
        return row ? row->findChildren<StyledLabel *>().first()->text() : QString();
    };
    const ResultsTableModel *model = window.view.resultsTable()->model();
    // Collects the two translated columns row by row, six texts for three items, in the same order
    // each time, so that lists from different languages can be compared by index.
    const auto cells = [&] {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column :
                 {ResultsTableModel::assessmentColumn, ResultsTableModel::updateColumn})
                texts << model->index(row, column).data().toString();
        }
        return texts;
    };
    // The label is looked up at each call and not kept, since the detail may build new labels when
    // the language changes and an old pointer would then be invalid.
    const auto verdict = [&] {
        return window.view.detail()->findChild<StyledLabel *>(u"assessment:verdict"_s);
    };
    const QStringList german = cells();
    ASSERT_NE(verdict(), nullptr);
    const QString germanVerdict = verdict()->text();
    EXPECT_EQ(rowTitle(u"status:all"_s), u"Alle"_s);

    ViewLanguage::instance().setLanguage(AppLanguage::english);
    EXPECT_EQ(rowTitle(u"status:all"_s), u"All"_s);
    EXPECT_EQ(rowTitle(u"status:needsAttention"_s), u"Action needed"_s);
    EXPECT_EQ(rowTitle(u"kind:application"_s), u"Applications"_s);
    const QStringList english = cells();
    // Equal sizes are asserted first because the loop uses one index for both lists.
    ASSERT_EQ(english.size(), german.size());
    // Each text must differ between the languages, so one cell that was left untranslated is
    // enough to fail.
    for (qsizetype i = 0; i < english.size(); ++i)
        EXPECT_NE(english[i], german[i]) << german[i].toStdString();
    EXPECT_TRUE(english.contains(u"Needs Rosetta 2"_s)) << english.join(u" | "_s).toStdString();
    ASSERT_NE(verdict(), nullptr);
    EXPECT_EQ(verdict()->text(), u"Needs Rosetta 2"_s);
    EXPECT_NE(verdict()->text(), germanVerdict);

    ViewLanguage::instance().setLanguage(AppLanguage::german);
    // Going back must restore the very same texts, which rules out a switch that works in one
    // direction only.
    EXPECT_EQ(cells(), german);
    EXPECT_EQ(rowTitle(u"status:all"_s), u"Alle"_s);
}

// Texts that are true where the app runs and one name for one thing: the file manager by its
// name here, the kind of one item in the singular, counts grouped as the locale groups them.
TEST(ContentViewTest, TextsFitThePlatformTheItemAndTheLocale)
{
    // 1200 is above a thousand, so the count needs a grouping mark: a point in German, a comma in
    // English.
    QList<ScanItem> many;
    for (int i = 0; i < 1200; ++i)
        many << makeItem({.name = u"App %1"_s.arg(i)});
    UiHarness harness({}, many);
    Window window(harness);
    window.showAndStart();
    harness.coordinator().filters().setSelection(harness.coordinator().results().items()[0].id);
    QCoreApplication::processEvents();
    // A label that is not found gives an empty text, which fails the comparison with its message
    // and does not crash.
    const auto text = [&](const char *name) {
        const auto *label = window.view.findChild<QLabel *>(QString::fromUtf8(name));
        return label ? label->text() : QString();
    };
    const auto *reveal = window.view.detail()->findChild<QPushButton *>(u"action:reveal"_s);
    ASSERT_NE(reveal, nullptr);
    const auto count = [&] {
        return window.view.sidebar()
            ->row(u"status:all"_s)
            ->findChild<StyledLabel *>(u"count"_s)
            ->text();
    };
#ifdef Q_OS_MACOS
    EXPECT_EQ(reveal->text(), u"Im Finder zeigen"_s);
#else
    EXPECT_EQ(reveal->text(), u"Im Dateimanager zeigen"_s);
    EXPECT_FALSE(viewText(descriptionKey(AppearanceMode::system)).contains(u"macOS"_s));
#endif
    EXPECT_EQ(text("kind"), u"Programm"_s);
    EXPECT_EQ(count(), u"1.200"_s);
    EXPECT_EQ(window.view.summaryHeader()->tiles().first().count->text(), u"1.200"_s);

    ViewLanguage::instance().setLanguage(AppLanguage::english);
    EXPECT_EQ(text("kind"), u"Application"_s);
    EXPECT_EQ(count(), u"1,200"_s);
#ifndef Q_OS_MACOS
    // The button is searched for again after the switch, because the pointer from before may
    // belong to a detail that has been rebuilt.
    EXPECT_EQ(window.view.detail()->findChild<QPushButton *>(u"action:reveal"_s)->text(),
              u"Show in file manager"_s);
#endif
    ViewLanguage::instance().setLanguage(AppLanguage::german);
}

// What the search looks at (name, vendor, identifier, path) is the same in every language: a
// search typed before a live switch keeps its matches, one typed after it finds as before,
// and the names of kinds, statuses and verdicts, which are not searched, find nothing in
// either language.
TEST(ContentViewTest, SearchFindsTheSameAcrossALanguageSwitch)
{
    UiHarness harness({}, threeItems());
    Window window(harness);
    window.showAndStart();
    // Returns the names that remain after the filter, in list order and unsorted, so the expected
    // lists below depend on that order too.
    const auto typeSearch = [&](const QString &text) {
        window.view.searchField()->setText(text); // as typed: the field's own signal
        QStringList names;
        for (const ScanItem &item : harness.coordinator().results().filteredItems())
            names << item.name;
        return names;
    };
    const QStringList acme{u"Intel Tool"_s, u"Native One"_s};
    // Each language serves once as the one typed in and once as the one switched to, so a search
    // tied to either would show.
    for (const auto &[from, to] : {std::pair{AppLanguage::german, AppLanguage::english},
                                   std::pair{AppLanguage::english, AppLanguage::german}}) {
        ViewLanguage::instance().setLanguage(from);
        EXPECT_EQ(typeSearch(u"ACME"_s), acme);
        ViewLanguage::instance().setLanguage(to);
        // Nothing has been typed since the switch: this checks that the earlier search still holds
        // under the new language.
        EXPECT_EQ(harness.coordinator().results().filteredItems().size(), acme.size());
        EXPECT_EQ(typeSearch(u"acme"_s), acme);
        EXPECT_EQ(typeSearch(u"other"_s), QStringList{u"Other"_s});
        // These words do appear in the window, as kinds and verdicts, so finding nothing shows
        // that the search does not look at displayed texts. fromUtf8 is needed for the umlaut in a
        // plain literal.
        for (const char *word : {"Programm", "Bereit", "Ready", "Benötigt", "Needs"})
            EXPECT_EQ(typeSearch(QString::fromUtf8(word)), QStringList()) << word;
    }
    ViewLanguage::instance().setLanguage(AppLanguage::german);
}

// English commands and titles follow one rule, sentence case: only the first word and the
// names of things (products, the system's own places, formats) begin with a capital; an
// ellipsis follows its word without a space, as English sets it.
TEST(ContentViewTest, EnglishCommandsAreInSentenceCase)
{
    UiHarness harness({}, threeItems());
    Window window(harness);
    window.showAndStart();
    harness.coordinator().filters().setSelection(harness.coordinator().results().items()[0].id);
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    // The settings are built after the switch and on their own, since the main window does not
    // contain them; their buttons are collected below as well.
    SettingsView settings(harness.coordinator(), fixedLinks());
    QCoreApplication::processEvents();

    QStringList texts;
    // A lambda cannot call itself by a name whose type is still being deduced, so the type is
    // written out. It refers to itself by reference and stays valid while the test runs.
    const std::function<void(const QList<QAction *> &)> addActions =
        [&](const QList<QAction *> &actions) {
            for (const QAction *action : actions) {
                texts << action->text();
                if (action->menu())
                    addActions(action->menu()->actions());
            }
        };
    addActions(window.view.menuBar()->actions());
    addActions(window.view.toolbar()->actions());
    for (const QWidget *root :
         {static_cast<QWidget *>(&window.view), static_cast<QWidget *>(&settings)}) {
        // findChildren goes through the whole tree below each root. A text may be collected twice,
        // from an action and from its button, which only repeats the check.
        for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
            texts << button->text();
        for (const QTabBar *tabs : root->findChildren<QTabBar *>()) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        }
    }
    // These links show their text in labels inside the button, so the button's own text would miss
    // it.
    for (const AboutSettingsView *about : settings.findChildren<AboutSettingsView *>()) {
        for (const LinkButton *link : about->links()) {
            for (const StyledLabel *label : link->findChildren<StyledLabel *>())
                texts << label->text();
        }
    }
    // Buttons with only a symbol have no text. Removing the empty entries is also what makes
    // text.at(0) valid further down.
    texts.removeAll(QString());
    // Guards the loop below: if the search for texts came back nearly empty, the loop would pass
    // without having checked much.
    ASSERT_GE(texts.size(), 20);

    // The names of things, which keep their capitals.
    static const QRegularExpression names(
        uR"(Mac App Store|App Store|System Settings|Full Disk Access|Apple Silicon|Quillmere )"
        uR"(Software|Archvane|Rosetta|Finder|Terminal|Intel|Mac|CSV|NDJSON|JSON|Markdown|Sparkle)"_s);
    // Matches a word that begins with a capital followed by a small letter, so abbreviations in
    // capitals do not count. In the names above, the longer ones stand before those they contain,
    // as the first match from the left is taken.
    static const QRegularExpression capitalised(u"\\b[A-Z][a-z]"_s);
    for (QString text : std::as_const(texts)) {
        // The marker goes first, since an "&" inside a name would keep the name from being
        // recognised.
        text.remove(u'&'); // the access key
        if (text.contains(u'@'))
            continue; // the support mail address
        QString rest = text;
        // The names are taken out before the check: "Open System Settings" becomes "Open ·" and
        // passes, while "Open Settings" keeps its second capital and fails.
        rest.replace(names, u"·"_s);
        EXPECT_TRUE(text.at(0).isUpper() || !text.at(0).isLetter()) << text.toStdString();
        // The first letter is left out because it may be a capital: from "Open ·" only "pen ·" is
        // searched.
        EXPECT_FALSE(rest.mid(1).contains(capitalised)) << text.toStdString();
        EXPECT_FALSE(text.contains(u" …"_s)) << text.toStdString();
    }
    ViewLanguage::instance().setLanguage(AppLanguage::german);
}

} // namespace
} // namespace archvane
