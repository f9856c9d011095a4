#include "ui/content_view.h"

#include "coordinator/scan_coordinator.h"
#include "ui/detail_view.h"
#include "ui/full_disk_access_banner.h"
#include "ui/results_table_view.h"
#include "ui/settings_view.h"
#include "ui/sidebar_view.h"
#include "ui/summary_header_view.h"
#include "ui/toolkit/focus_group.h"
#include "ui/toolkit/focus_ring.h"
#include "ui/toolkit/menu_button.h"
#include "ui/toolkit/mnemonics.h"
#include "ui/toolkit/sheet.h"
#include "ui/toolkit/symbols.h"
#include "ui/toolkit/text_styles.h"
#include "ui/view_text.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

struct ColumnWidths {
    int minimum, ideal, maximum;
};
// At the default size the table's columns need about 900 px: the side columns start a little
// below their comfortable widths so the verdicts and the vendors both fit.
constexpr ColumnWidths kSidebarWidths{220, 230, 300};
constexpr ColumnWidths kContentWidths{560, 900, QWIDGETSIZE_MAX};
constexpr ColumnWidths kDetailWidths{300, 310, 460};
constexpr QSize kDefaultSize{1440, 880};

// Sets the hard limits; the ideal width is used just once, as the splitter's starting size.
void applyWidths(QWidget *column, const ColumnWidths &widths)
{
    column->setMinimumWidth(widths.minimum);
    column->setMaximumWidth(widths.maximum);
}

} // namespace

ContentView::ContentView(ScanCoordinator &coordinator, QStringList launchArguments, QWidget *parent)
    : QMainWindow(parent), m_coordinator(coordinator),
      m_launchArguments(std::move(launchArguments)), m_splitter(new QSplitter(Qt::Horizontal)),
      m_toolbar(new QToolBar), m_sidebar(new SidebarView(coordinator)),
      m_banner(new FullDiskAccessBanner(coordinator.actions())),
      m_header(new SummaryHeaderView(coordinator)), m_table(new ResultsTableView(coordinator)),
      m_detail(new DetailView(coordinator))
{
    setWindowTitle(u"Archvane"_s);
    setMinimumSize(1180, 720);
    resize(kDefaultSize);
    setUnifiedTitleAndToolBarOnMac(true);

    // The toolbar and the search field belong to the content column, above its banner.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolbar);
    column->addWidget(m_banner);
    column->addWidget(m_header);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);
    column->addWidget(m_table, 1);

    applyWidths(m_sidebar, kSidebarWidths);
    // Never so narrow that the table would scroll sideways.
    applyWidths(content, {qMax(kContentWidths.minimum, m_table->narrowestWidth()),
                          kContentWidths.ideal, kContentWidths.maximum});
    applyWidths(m_detail, kDetailWidths);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(content);
    m_splitter->addWidget(m_detail);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    m_sideWidths = {kSidebarWidths.ideal, kDetailWidths.ideal};
    m_splitter->setSizes({kSidebarWidths.ideal, kContentWidths.ideal, kDetailWidths.ideal});
    m_splitter->setHandleWidth(1);
    setCentralWidget(m_splitter);
    m_splitter->installEventFilter(this);
    // Widths the user gives the side columns are theirs from then on.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = m_splitter->sizes();
        m_sideWidths = {sizes.first(), sizes.last()};
    });

    buildToolbar();
    buildMenus();
    new FocusRing(this);

    connect(&coordinator.session(), &ScanSession::isScanningChanged, this,
            &ContentView::updateEnabledStates);
    connect(&coordinator.results(), &ResultList::itemsChanged, this,
            &ContentView::updateEnabledStates);
    connect(&coordinator.session(), &ScanSession::hasFullDiskAccessChanged, this,
            [this] { m_banner->setVisible(!m_coordinator.session().hasFullDiskAccess()); });
    connect(&coordinator.results(), &ResultList::searchTextChanged, this, [this] {
        if (m_search->text() != m_coordinator.results().searchText())
            m_search->setText(m_coordinator.results().searchText());
    });
    connect(&ViewLanguage::instance(), &ViewLanguage::languageChanged, this,
            &ContentView::retranslate);
    m_banner->setVisible(!coordinator.session().hasFullDiskAccess());
    retranslate();
    updateEnabledStates();
}

void ContentView::buildToolbar()
{
    QToolBar *toolbar = m_toolbar;
    toolbar->setObjectName(u"toolbar"_s);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setIconSize(QSize(16, 16));
    toolbar->toggleViewAction()->setVisible(false);

    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);

    m_scan = toolbar->addAction(symbolIcon(u"arrow.clockwise"_s), {});
    connect(m_scan, &QAction::triggered, this, [this] { m_coordinator.scans().startScan(); });
    m_checkUpdates = toolbar->addAction(symbolIcon(u"arrow.down.circle"_s), {});
    connect(m_checkUpdates, &QAction::triggered, this,
            [this] { m_coordinator.updateChecks().checkAllUpdates(); });

    // Every export covers the whole list, whatever the filters show.
    m_exportMenu = new QMenu(this);
    for (const ExportChoice &choice : ItemActions::exportChoices()) {
        QAction *action = m_exportMenu->addAction(
            {}, this, [this, format = choice.format] { m_coordinator.exportReport(format); });
        m_exportActions.append({action, choice.menuLabel});
    }
    m_export = new MenuButton;
    m_export->setObjectName(u"export"_s);
    m_export->setIcon(symbolIcon(u"square.and.arrow.up"_s));
    m_export->setMenu(m_exportMenu);
    toolbar->addWidget(m_export);

    m_settings = toolbar->addAction(symbolIcon(u"gearshape"_s), {});
    m_settings->setMenuRole(QAction::PreferencesRole);
    m_settings->setShortcut(settingsShortcut());
    connect(m_settings, &QAction::triggered, this, &ContentView::settingsRequested);

    m_search = new QLineEdit;
    m_search->setObjectName(u"search"_s);
    m_search->setClearButtonEnabled(true);
    m_searchSymbol = m_search->addAction(symbolIcon(u"magnifyingglass"_s, Tint::secondary),
                                         QLineEdit::LeadingPosition);
    m_search->setFixedWidth(240);
    m_search->setText(m_coordinator.results().searchText());
    connect(m_search, &QLineEdit::textChanged, this, &ContentView::searchEdited);
    auto *gap = new QWidget;
    gap->setFixedWidth(8);
    toolbar->addWidget(gap);
    toolbar->addWidget(m_search);

    // The toolbar's items are one region; the toolbar alone would leave them out of Tab.
    QList<QWidget *> items;
    for (QWidget *item :
         {toolbar->widgetForAction(m_scan), toolbar->widgetForAction(m_checkUpdates),
          static_cast<QWidget *>(m_export), toolbar->widgetForAction(m_settings)}) {
        item->setFocusPolicy(Qt::TabFocus);
        items.append(item);
    }
    m_toolbarFocus = new FocusGroup(Qt::Horizontal, this);
    m_toolbarFocus->setMembers(items);
    toolbar->installEventFilter(this);
}

// The width the items need with their titles beside the symbols, in the current language.
void ContentView::measureToolbar()
{
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_export->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbarTitlesWidth = m_toolbar->sizeHint().width();
    fitToolbar();
}

// Where the titles do not fit, the items show their symbols only (the titles stay their
// tooltips and accessible names): the search field never goes into an overflow menu.
void ContentView::fitToolbar()
{
    const Qt::ToolButtonStyle style = m_toolbar->width() >= m_toolbarTitlesWidth
                                          ? Qt::ToolButtonTextBesideIcon
                                          : Qt::ToolButtonIconOnly;
    if (m_toolbar->toolButtonStyle() == style)
        return;
    m_toolbar->setToolButtonStyle(style);
    m_export->setToolButtonStyle(style);
}

// Below the window's default width the side columns narrow with it, pixel for pixel, down to
// their minimums, so at the minimum window size the table has all the room there is.
void ContentView::fitSplitter()
{
    const int handles = 2 * m_splitter->handleWidth();
    const int room =
        m_sideWidths.first - kSidebarWidths.minimum + m_sideWidths.second - kDetailWidths.minimum;
    const int given = qBound(0, kDefaultSize.width() - m_splitter->width(), room);
    const int sidebarShare =
        room > 0 ? (m_sideWidths.first - kSidebarWidths.minimum) * given / room : 0;
    const int sidebar = m_sideWidths.first - sidebarShare;
    const int detail = m_sideWidths.second - (given - sidebarShare);
    m_splitter->setSizes({sidebar, m_splitter->width() - handles - sidebar - detail, detail});
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_splitter && event->type() == QEvent::Resize)
        fitSplitter();
    if (watched == m_toolbar && event->type() == QEvent::Resize)
        fitToolbar();
    return QMainWindow::eventFilter(watched, event);
}

void ContentView::buildMenus()
{
    // No "new window" command anywhere: the application has exactly one main window.
    m_fileMenu = menuBar()->addMenu(QString());
    // Ctrl+Q here, Cmd+Q on the Mac (where the entry moves to the application menu).
    m_quit = m_fileMenu->addAction({}, qApp, &QApplication::quit);
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setShortcutContext(Qt::ApplicationShortcut);
    m_quit->setMenuRole(QAction::QuitRole);
    addAction(m_quit);
    m_viewMenu = menuBar()->addMenu(QString());
    m_rescan = m_viewMenu->addAction({}, this, [this] { m_coordinator.scans().startScan(); });
    m_rescan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_rescan->setShortcutContext(Qt::ApplicationShortcut);
    addAction(m_rescan); // the shortcut works also where the menu bar is hidden
    m_scanFolders = m_viewMenu->addAction({}, &m_coordinator, &ScanCoordinator::scanFolders);
    m_scanFolders->setObjectName(u"scanFolders"_s);
    m_viewMenu->addAction(m_settings);
}

void ContentView::retranslate()
{
    m_scan->setText(viewText("Scannen"));
    // The keys as this platform writes them ("Strg+R" here, "⌘R" on the Mac).
    m_scan->setToolTip(viewText("Mac erneut scannen – findet Apps & Komponenten, die Rosetta 2 "
                                "benötigen (%1)",
                                m_rescan->shortcut().toString(QKeySequence::NativeText)));
    m_checkUpdates->setText(viewText("Updates prüfen"));
    m_checkUpdates->setToolTip(
        viewText("Nach neueren App-Versionen suchen (Mac App Store & Sparkle)"));
    m_export->setText(viewText("Exportieren"));
    m_export->setToolTip(
        viewText("Ergebnis exportieren – als CSV, JSON, Markdown-Bericht oder NDJSON"));
    for (const auto &[action, label] : std::as_const(m_exportActions))
        action->setText(viewText(label));
    m_settings->setText(viewText("Einstellungen"));
    m_settings->setToolTip(
        viewText("Einstellungen öffnen – Sprache, Erscheinungsbild & Rechtliches (%1)",
                 m_settings->shortcut().toString(QKeySequence::NativeText)));
    m_search->setPlaceholderText(viewText("Name, Hersteller, Pfad …"));
    m_search->setAccessibleName(viewText("Suche"));
    m_searchSymbol->setText(viewText("Suche"));
    if (auto *clear = m_search->findChild<QAction *>(u"_q_qlineeditclearaction"_s))
        clear->setText(viewText("Suche leeren"));
    m_viewMenu->setTitle(viewText("Ansicht"));
    m_rescan->setText(viewText("Erneut scannen"));
    m_scanFolders->setText(viewText("Ordner scannen …"));
    m_fileMenu->setTitle(viewText("Datei"));
    m_quit->setText(viewText("Archvane beenden"));
    assignMnemonics(menuBar());
    measureToolbar();
}

void ContentView::updateEnabledStates()
{
    const bool scanning = m_coordinator.session().isScanning();
    const bool empty = m_coordinator.results().items().isEmpty();
    m_scan->setEnabled(!scanning);
    m_rescan->setEnabled(!scanning);
    m_scanFolders->setEnabled(!scanning);
    m_checkUpdates->setEnabled(!scanning && !empty);
    m_export->setEnabled(!empty);
}

// Two-way with the coordinator's searchText; one event per real change.
void ContentView::searchEdited(const QString &text)
{
    if (text == m_coordinator.results().searchText())
        return;
    m_coordinator.filters().setSearchText(text);
    m_coordinator.scans().logEvent(u"search_text_changed"_s);
}

// The stops of Tab, in order: the sidebar's and the toolbar's focused (or current) item, the
// search field, then every control of the banner, the summary (its tiles one stop), the table
// and the detail.
bool ContentView::focusNextPrevChild(bool next)
{
    struct Stop {
        QWidget *widget;
        const FocusGroup *group; // the region the stop stands for, if it is a group
    };
    QList<Stop> stops;
    const auto addEntry = [&stops](const FocusGroup &group) {
        if (QWidget *entry = group.entry())
            stops.append({entry, &group});
    };
    // The controls of a region in the focus chain's order; those of `group` are one stop.
    const auto addControls = [&stops, &addEntry, this](const QWidget *region,
                                                       const FocusGroup *group = nullptr) {
        bool groupAdded = false;
        for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
            if (!region->isAncestorOf(w) || !takesTabFocus(w))
                continue;
            if (!group || !group->contains(w))
                stops.append({w, nullptr});
            else if (!std::exchange(groupAdded, true))
                addEntry(*group);
        }
    };
    addEntry(m_sidebar->focusGroup());
    addEntry(*m_toolbarFocus);
    if (takesTabFocus(m_search))
        stops.append({m_search, nullptr});
    addControls(m_banner);
    addControls(m_header, &m_header->tileFocus());
    if (takesTabFocus(m_table->table()))
        stops.append({m_table->table(), nullptr});
    else
        addControls(m_table); // the empty state's button
    addControls(m_detail);
    if (stops.isEmpty())
        return false;

    // The stop of the focused control itself, or of its region; else of a stop that holds it
    // (a scroll area holds the controls that are stops of their own).
    const QWidget *focused = QApplication::focusWidget();
    const qsizetype count = stops.size();
    qsizetype at = std::find_if(stops.cbegin(), stops.cend(),
                                [focused](const Stop &stop) {
                                    return stop.widget == focused ||
                                           (stop.group && stop.group->contains(focused));
                                }) -
                   stops.cbegin();
    if (at == count)
        at = std::find_if(
                 stops.cbegin(), stops.cend(),
                 [focused](const Stop &stop) { return stop.widget->isAncestorOf(focused); }) -
             stops.cbegin();
    const qsizetype to =
        at == count ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops[to].widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// The sheet is modal: when the window is activated (a click on it, the window switcher) the
// sheet takes the activation and with it the keyboard.
void ContentView::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_welcome &&
        m_welcome->isVisible())
        m_welcome->activateWindow();
}

void ContentView::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window gets a show event each time it is shown again after being hidden; the flag limits
    // the start-up task to the first.
    if (m_startupDone)
        return;
    m_startupDone = true;
    // After the window is on screen, so the welcome sheet has a window to attach to.
    QTimer::singleShot(0, this, &ContentView::runStartupTask);
}

// The welcome sheet at once; the demo data and the first scan once the cached scan has been
// read, since it decides whether a scan is needed.
void ContentView::runStartupTask()
{
    if (!m_launchArguments.contains(u"UITEST_SEED_DATA"_s))
        setShowWelcome(true);
    const auto fillAfterRestore = [this] {
        m_coordinator.loadUITestSeedIfRequested();
        if (!m_coordinator.session().hasScannedOnce() && !m_coordinator.session().isScanning())
            m_coordinator.scans().startScan();
    };
    if (!m_coordinator.session().isRestoring()) {
        fillAfterRestore();
        return;
    }
    connect(&m_coordinator.session(), &ScanSession::isRestoringChanged, this, fillAfterRestore,
            Qt::SingleShotConnection);
}

// Opens or closes the welcome sheet. The sheet can also end by itself, so m_showWelcome is cleared
// from the dialog's finished signal as well.
void ContentView::setShowWelcome(bool show)
{
    m_showWelcome = show;
    if (!show) {
        if (m_welcome)
            m_welcome->close();
        return;
    }
    // Prevents a second sheet while one exists, and does nothing when no factory has been set.
    if (m_welcome || !m_welcomeFactory)
        return;
    // The sheet gets a callback for dismissing itself, which comes back here with false and closes
    // it. The factory may also return null, and then nothing is shown.
    m_welcome = m_welcomeFactory([this] { setShowWelcome(false); });
    if (!m_welcome)
        return;
    // Closed any other way (Escape, the window's close button) counts as dismissed too.
    connect(m_welcome, &QDialog::finished, this, [this] { m_showWelcome = false; });
    presentSheet(m_welcome, this);
}

} // namespace archvane
