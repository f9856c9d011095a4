#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <utility>

class QAction;
class QDialog;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolBar;

namespace archvane {

class DetailView;
class FocusGroup;
class FullDiskAccessBanner;
class MenuButton;
class ResultsTableView;
class ScanCoordinator;
class SidebarView;
class SummaryHeaderView;

// The main window: sidebar, content column (toolbar with its four items and the search
// field, banner, summary header, results table) and detail column side by side, the
// "Erneut scannen" command, the welcome sheet and the start-up task. Tab moves between the
// regions (sidebar, toolbar, search field, banner, summary, table, the detail's controls)
// and the arrow keys inside a region; the control with the focus wears a ring.
class ContentView : public QMainWindow {
    Q_OBJECT
public:
    // Makes the welcome sheet; it calls onDismiss when the user closes it.
    using WelcomeSheetFactory = std::function<QDialog *(std::function<void()> onDismiss)>;

    ContentView(ScanCoordinator &coordinator, QStringList launchArguments,
                QWidget *parent = nullptr);

    void setWelcomeSheetFactory(WelcomeSheetFactory factory)
    {
        m_welcomeFactory = std::move(factory);
    }
    bool showWelcome() const { return m_showWelcome; }

    QAction *scanAction() const { return m_scan; }
    QAction *checkUpdatesAction() const { return m_checkUpdates; }
    QToolBar *toolbar() const { return m_toolbar; }
    MenuButton *exportButton() const { return m_export; }
    QMenu *exportMenu() const { return m_exportMenu; }
    QAction *settingsAction() const { return m_settings; }
    QAction *rescanCommand() const { return m_rescan; }
    QAction *scanFoldersCommand() const { return m_scanFolders; }
    QAction *quitCommand() const { return m_quit; }
    QLineEdit *searchField() const { return m_search; }
    QSplitter *splitter() const { return m_splitter; }
    SidebarView *sidebar() const { return m_sidebar; }
    FullDiskAccessBanner *banner() const { return m_banner; }
    SummaryHeaderView *summaryHeader() const { return m_header; }
    ResultsTableView *resultsTable() const { return m_table; }
    DetailView *detail() const { return m_detail; }

Q_SIGNALS:
    // The toolbar's settings item (and the settings command) was used.
    void settingsRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void buildMenus();
    void retranslate();
    void updateEnabledStates();
    void measureToolbar();
    void fitToolbar();
    void fitSplitter();
    void runStartupTask();
    void setShowWelcome(bool show);
    void searchEdited(const QString &text);

    ScanCoordinator &m_coordinator;
    QStringList m_launchArguments;
    WelcomeSheetFactory m_welcomeFactory;
    QPointer<QDialog> m_welcome;
    bool m_showWelcome = false;
    bool m_startupDone = false;

    QSplitter *m_splitter;
    QToolBar *m_toolbar;
    SidebarView *m_sidebar;
    FullDiskAccessBanner *m_banner;
    SummaryHeaderView *m_header;
    ResultsTableView *m_table;
    DetailView *m_detail;

    QAction *m_scan = nullptr;
    QAction *m_checkUpdates = nullptr;
    MenuButton *m_export = nullptr;
    QMenu *m_exportMenu = nullptr;
    // Each export form's entry with the key of its label, in the order of
    // ItemActions::exportChoices().
    QList<std::pair<QAction *, const char *>> m_exportActions;
    QAction *m_settings = nullptr;
    QLineEdit *m_search = nullptr;
    QAction *m_searchSymbol = nullptr;
    FocusGroup *m_toolbarFocus = nullptr;
    int m_toolbarTitlesWidth = 0;     // what the toolbar needs with the items' titles
    std::pair<int, int> m_sideWidths; // sidebar and detail, when the window has room for them
    QMenu *m_fileMenu = nullptr;
    QAction *m_quit = nullptr;
    QMenu *m_viewMenu = nullptr;
    QAction *m_rescan = nullptr;
    QAction *m_scanFolders = nullptr;
};

} // namespace archvane
