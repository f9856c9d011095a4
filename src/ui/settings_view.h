#pragma once

#include "coordinator/scan_coordinator.h"
#include "settings/fixed_links.h"
#include "settings/preferences.h"
#include "ui/toolkit/link_button.h"

#include <QKeySequence>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace archvane {

class SegmentedControl;
class StyledLabel;
class SymbolView;

// What the settings window hands to the platform; tests replace both.
struct SettingsActions {
    UrlOpener openUrl = desktopUrlOpener();
    std::function<bool()> relaunch = [] { return relaunchApplication(); };
};

// Whether a switch of the language leaves texts behind until the app is started again. Qt's
// own dialogs, menus and key names follow a switch at once (the next one opened speaks the
// new language); the Mac's own save and open panels and its application menu take the
// language at start.
bool languageSwitchNeedsRestart();

// "Allgemein": appearance and language, bound to their preference keys. The restart hint
// shows after a language change only where the switch needs a restart.
class GeneralSettingsView : public QWidget {
    Q_OBJECT
public:
    // relaunch answers false when the new instance did not start; the hint then says so.
    explicit GeneralSettingsView(std::function<bool()> relaunch, QWidget *parent = nullptr);

    SegmentedControl *appearancePicker() const { return m_appearance; }
    SymbolView *appearanceSymbol() const { return m_appearanceSymbol; }
    StyledLabel *appearanceDescription() const { return m_appearanceDescription; }
    QComboBox *languagePicker() const { return m_language; }
    QWidget *restartHint() const { return m_restartHint; }
    QPushButton *restartButton() const { return m_restartButton; }
    StyledLabel *restartHintText() const { return m_restartHintText; }

private:
    void pickAppearance(int index);
    void pickLanguage(int index);
    void showAppearance();
    void retranslate();

    QString m_appearanceRaw;
    QString m_languageRaw;
    SegmentedControl *m_appearance;
    SymbolView *m_appearanceSymbol;
    StyledLabel *m_appearanceDescription;
    QComboBox *m_language;
    QWidget *m_restartHint;
    StyledLabel *m_restartHintText;
    QPushButton *m_restartButton;
    bool m_restartFailed = false;
};

// "Über": name, version, the maker's apps, legal pages and contact.
class AboutSettingsView : public QWidget {
    Q_OBJECT
public:
    AboutSettingsView(const FixedLinks &links, UrlOpener openUrl, QWidget *parent = nullptr);

    StyledLabel *versionLabel() const { return m_version; }
    // Every link of the tab in display order: maker card, five legal rows, mail.
    QList<LinkButton *> links() const { return m_links; }

private:
    StyledLabel *m_version = nullptr;
    QList<LinkButton *> m_links;
};

// "Suche": one switch per location group, showing the session's options and changing them
// through the scan commands.
class ScanSettingsView : public QWidget {
    Q_OBJECT
public:
    ScanSettingsView(const ScanSession &session, ScanCommands &commands, QWidget *parent = nullptr);

    // In the order of locationGroups().
    QList<QCheckBox *> groupSwitches() const { return m_switches; }

private:
    void showOptions();

    const ScanSession &m_session;
    QList<QCheckBox *> m_switches;
};

// The settings window: 480 × 440, tabs "Allgemein", "Suche" and "Über". Reads and writes the
// two preferences, the language override and the scan options.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(ScanCoordinator &coordinator, const FixedLinks &links,
                          SettingsActions actions = {}, QWidget *parent = nullptr);

    QTabBar *tabs() const { return m_tabs; }
    GeneralSettingsView *general() const { return m_general; }
    ScanSettingsView *scan() const { return m_scan; }
    AboutSettingsView *about() const { return m_about; }

private:
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    GeneralSettingsView *m_general;
    ScanSettingsView *m_scan;
    AboutSettingsView *m_about;
};

// Shows the settings window, raising it when it is open; a window closed earlier is gone,
// so each opening starts with fresh views (and no restart hint).
SettingsView *showSettingsWindow(ScanCoordinator &coordinator,
                                 const FixedLinks &links = fixedLinks());

// The platform's settings shortcut (Command-comma on macOS; Ctrl+, where the platform has
// none).
QKeySequence settingsShortcut();

} // namespace archvane
