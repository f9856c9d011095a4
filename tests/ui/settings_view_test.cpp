/*
 * Drives the settings window with simulated clicks and key presses and checks what it shows, what
 * it stores and what it hands on. The fixture owns the settings and a demo-data coordinator;
 * makeWindow opens a window whose actions only record links and restart requests, while the tests
 * on reopening and closing call showSettingsWindow, whose window deletes itself once closed.
 * Language and appearance are process-wide, so the fixture sets German and light before and after
 * each test. A test that wants the window to start from certain stored values writes them before
 * opening it.
 */
#include "ui/settings_view.h"

#include "model/location_groups.h"
#include "support/isolated_settings.h"
#include "support/qt_printers.h"
#include "ui/content_view.h"
#include "ui/toolkit/appearance.h"
#include "ui/toolkit/colours.h"
#include "ui/toolkit/segmented_control.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/symbol_view.h"
#include "ui/view_text.h"
#include "ui_harness.h"
#include "widget_application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

using namespace archvane;

namespace {

// The "system" appearance follows the Mac's setting there and the desktop's elsewhere.
#ifdef Q_OS_MACOS
const QString kFollowsTheSystemGerman =
    QStringLiteral("Folgt automatisch der Hell-/Dunkel-Einstellung von macOS.");
const QString kFollowsTheSystemEnglish =
    QStringLiteral("Automatically follows the light/dark setting of macOS.");
#else
const QString kFollowsTheSystemGerman =
    QStringLiteral("Folgt automatisch der Hell-/Dunkel-Einstellung des Desktops.");
const QString kFollowsTheSystemEnglish =
    QStringLiteral("Follows the desktop's light/dark setting automatically.");
#endif

// GoogleTest builds a new fixture object for each test, so the recorded links and the restart
// counter start afresh. Only the language and the appearance outlive the object and have to be put
// back by hand.
class SettingsViewTest : public ::testing::Test {
protected:
    SettingsViewTest()
    {
        test::widgetApplication();
        // The expected texts are German unless a test switches the language itself.
        ViewLanguage::instance().setLanguage(AppLanguage::german);
        applyAppearance(AppearanceMode::light);
    }
    ~SettingsViewTest() override
    {
        // Also runs when an ASSERT ended the test early, so a test that stopped in English or dark
        // does not affect the next one.
        ViewLanguage::instance().setLanguage(AppLanguage::german);
        applyAppearance(AppearanceMode::light);
    }

    // The caller owns the window. Both actions capture this fixture, so the window must be gone
    // before the fixture is; a local variable in the test body sees to that.
    std::unique_ptr<SettingsView> makeWindow()
    {
        auto view = std::make_unique<SettingsView>(
            harness.coordinator(), links,
            SettingsActions{.openUrl = [this](const QUrl &url) { opened << url; },
                            .relaunch =
                                [this] {
                                    ++relaunches;
                                    // Read at the moment of the click, so a test may change the
                                    // answer after the window was made.
                                    return relaunchStarts;
                                }});
        view->show();
        // Later checks use isVisible and clicks at widget positions, so the window has to be on
        // screen before a test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }
    // A key that was never written reads as an empty string here; where absence itself matters,
    // use contains on the settings.
    static QString stored(const char *key)
    {
        return applicationSettings()->value(QLatin1String(key)).toString();
    }
    // Clicks the middle of the segment instead of setting the index, so the picker's own mouse
    // handling is tested too. Index 0 follows the system, 1 is light and 2 is dark.
    static void pickSegment(SegmentedControl *picker, int index)
    {
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(index).center());
    }

    // Declared before the harness, so it is constructed first and destroyed last, and the harness
    // lives entirely within it.
    test::IsolatedSettings settings;
    // On demo data, so a main window on it neither scans nor opens the welcome sheet.
    test::UiHarness harness{{QStringLiteral("UITEST_SEED_DATA")}};
    const FixedLinks links = fixedLinksFor(QUrl(QStringLiteral("https://maker.test")));
    // URLs in the order of the clicks, which the test of the About tab relies on.
    QList<QUrl> opened;
    int relaunches = 0;
    bool relaunchStarts = true; // what the start of the new instance answers
};

TEST_F(SettingsViewTest, DarkTurnsThisAndTheMainWindowDarkAtOnceWithoutRestartHint)
{
    // Built on the same coordinator as the settings window and kept open beside it, to show that
    // the switch reaches a window that already exists.
    ContentView mainWindow(harness.coordinator(),
                           {QStringLiteral("archvane"), QStringLiteral("UITEST_SEED_DATA")});
    mainWindow.show();
    QCoreApplication::processEvents();
    const auto view = makeWindow();
    GeneralSettingsView *general = view->general();
    ASSERT_FALSE(isDarkPalette(mainWindow.palette()));
    EXPECT_EQ(general->appearancePicker()->currentIndex(), 0) << "nothing stored means system";
    // Takes the first label with the secondary tint. Such a label has a text colour of its own, so
    // the window's palette turning dark would not prove that the label followed.
    const auto *secondaryText = [&]() -> StyledLabel * {
        for (auto *label : mainWindow.findChildren<StyledLabel *>())
            if (label->tint() == Tint::secondary)
                return label;
        return nullptr;
    }();
    ASSERT_NE(secondaryText, nullptr);

    pickSegment(general->appearancePicker(), 2);
    QCoreApplication::processEvents();

    EXPECT_EQ(stored(kAppearanceModeKey), QStringLiteral("dark"));
    EXPECT_TRUE(isDarkPalette(mainWindow.palette()));
    // The expected colour is worked out from the dark palette, so a label still holding its light
    // colour fails here.
    EXPECT_EQ(secondaryText->palette().color(QPalette::WindowText),
              tintColour(Tint::secondary, darkPalette()));
    EXPECT_TRUE(isDarkPalette(view->palette()));
    EXPECT_EQ(general->appearanceSymbol()->symbol(), QStringLiteral("moon.fill"));
    EXPECT_EQ(general->appearanceDescription()->text(),
              QStringLiteral("Die App wird immer im dunklen Modus angezeigt."));
    EXPECT_FALSE(general->restartHint()->isVisible());

    // Going back to light shows that the switch works in both directions within one window, and
    // that the symbol follows the choice.
    pickSegment(general->appearancePicker(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(kAppearanceModeKey), QStringLiteral("light"));
    EXPECT_FALSE(isDarkPalette(mainWindow.palette()));
    EXPECT_EQ(general->appearanceSymbol()->symbol(), QStringLiteral("sun.max.fill"));
}

// The views and Qt's own dialogs switch at once; the restart hint shows only where a switch
// leaves texts behind.
TEST_F(SettingsViewTest, LanguageChangeWritesTheOverrideAndSwitchesTheViewsAndDialogs)
{
    // Down moves the picker by a single entry, so the test has to start on Deutsch to land on
    // English.
    applicationSettings()->setValue(QLatin1String(kAppLanguageKey), QStringLiteral("german"));
    ViewLanguage::instance().setLanguage(AppLanguage::german);
    const auto view = makeWindow();
    GeneralSettingsView *general = view->general();
    QComboBox *picker = general->languagePicker();
    // Builds a new button box on each call, so the text comes from the Qt translation installed at
    // that moment. The box lives until the end of the return statement, and text() hands back a
    // QString of its own.
    const auto cancelOfADialog = [] {
        return QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text();
    };
    EXPECT_EQ(cancelOfADialog(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Deutsch"));
    EXPECT_FALSE(general->restartHint()->isVisible()) << "no hint on first show";

    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down); // Deutsch → English

    // Compared with the function and not with true: the hint must show where a restart is needed
    // and must stay hidden where it is not.
    EXPECT_EQ(general->restartHint()->isVisible(), languageSwitchNeedsRestart());
    EXPECT_EQ(stored(kAppLanguageKey), QStringLiteral("english"));
    EXPECT_EQ(languageOverride(), QStringList{QStringLiteral("en")});
    EXPECT_EQ(view->tabs()->tabText(0), QStringLiteral("General"));
    // The window title follows the current tab, here the first one, and so changes language
    // together with the tab's text.
    EXPECT_EQ(view->windowTitle(), QStringLiteral("General"));
    EXPECT_EQ(general->appearanceDescription()->text(), kFollowsTheSystemEnglish);
    EXPECT_EQ(cancelOfADialog(), QStringLiteral("Cancel"));

    // Home jumps to the first entry, so the list runs System, Deutsch, English.
    QTest::keyClick(picker, Qt::Key_Home); // → System
    EXPECT_EQ(picker->currentText(), QStringLiteral("System"));
    EXPECT_EQ(stored(kAppLanguageKey), QStringLiteral("system"));
    EXPECT_EQ(general->restartHint()->isVisible(), languageSwitchNeedsRestart()) << "a hint stays";
    // Choosing System must leave no override key behind at all; an empty value under the key would
    // fail this check.
    EXPECT_FALSE(applicationSettings()->contains(QLatin1String(kAppleLanguagesKey)));
    // From here on the restart button is used, which belongs to the hint and so can only be
    // clicked where the hint is shown.
    if (!languageSwitchNeedsRestart())
        return;
    // Still English although System is now chosen: where a restart is needed, the views keep the
    // language they had.
    EXPECT_EQ(general->restartButton()->text(), QStringLiteral("Restart now"));
    QTest::mouseClick(general->restartButton(), Qt::LeftButton);
    EXPECT_EQ(relaunches, 1);
}

// A new instance that did not start leaves this one open, and the hint says what to do.
TEST_F(SettingsViewTest, RestartThatDidNotStartSaysSoInTheHint)
{
    if (!languageSwitchNeedsRestart())
        GTEST_SKIP() << "a language switch needs no restart here";
    // One row per outcome: what the relaunch action answers, the view language at the time of the
    // click, and the text the hint must show afterwards.
    struct Case {
        bool starts;
        AppLanguage language;
        const char *hint;
    };
    // The first row is the control: when the new instance starts, the hint keeps its usual
    // wording.
    const Case cases[] = {
        {true, AppLanguage::german, "Für die vollständige Umstellung die App neu starten."},
        {false, AppLanguage::german,
         "Die App konnte nicht neu gestartet werden. Beende sie und öffne sie wieder, um die "
         "Umstellung abzuschließen."},
        {false, AppLanguage::english,
         "The app could not be restarted. Quit it and open it again to finish the switch."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint);
        relaunchStarts = c.starts;
        // The previous pass left English stored. With English already selected, End would change
        // nothing in the picker and no hint would appear.
        applicationSettings()->setValue(QLatin1String(kAppLanguageKey), QStringLiteral("german"));
        const auto view = makeWindow();
        GeneralSettingsView *general = view->general();
        general->languagePicker()->setFocus();
        QTest::keyClick(general->languagePicker(), Qt::Key_End); // → English
        ASSERT_TRUE(general->restartHint()->isVisible());
        // Picking English has just turned the views English, so the German rows need this switch
        // back. It sets the view language directly and leaves the stored choice alone.
        ViewLanguage::instance().setLanguage(c.language);
        QTest::mouseClick(general->restartButton(), Qt::LeftButton);
        EXPECT_TRUE(view->isVisible());
        EXPECT_TRUE(general->restartHint()->isVisible());
        EXPECT_EQ(general->restartHintText()->text(), QString::fromUtf8(c.hint));
        // The next pass must build its window in German again.
        ViewLanguage::instance().setLanguage(AppLanguage::german);
    }
}

TEST_F(SettingsViewTest, ReopeningTheWindowHidesTheHint)
{
    // A plain pointer, because this window is not the test's to delete: it goes away by itself
    // after close().
    SettingsView *first = showSettingsWindow(harness.coordinator(), links);
    first->general()->languagePicker()->setFocus();
    QTest::keyClick(first->general()->languagePicker(), Qt::Key_End);
    ASSERT_EQ(first->general()->restartHint()->isVisible(), languageSwitchNeedsRestart());
    EXPECT_EQ(showSettingsWindow(harness.coordinator(), links), first)
        << "an open window is raised, not doubled";

    // Becomes null when the window is destroyed, which is how the test can tell deletion from mere
    // hiding. The plain pointer must not be used after that.
    QPointer<SettingsView> closed = first;
    first->close();
    // Closing only posts the deletion. Delivering the posted event by hand carries it out now,
    // without returning to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(closed.isNull());

    SettingsView *second = showSettingsWindow(harness.coordinator(), links);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(second->general()->restartHint()->isVisible());
    // The choice itself was stored and survives the window; only the hint belongs to the one that
    // was closed.
    EXPECT_EQ(second->general()->languagePicker()->currentText(), QStringLiteral("English"));
    // Closed and deleted while the harness, whose coordinator the window was given, still exists.
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The keyboard closes the window: Ctrl+W as any window of the desktop, Escape as a dialog.
TEST_F(SettingsViewTest, CtrlWAndEscapeCloseTheWindow)
{
    // Qt resolves both standard keys per platform; on macOS, for instance, Close is Command+W.
    for (const QKeySequence &keys :
         {QKeySequence(QKeySequence::Close), QKeySequence(QKeySequence::Cancel)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        QPointer<SettingsView> window = showSettingsWindow(harness.coordinator(), links);
        // Shortcuts are only delivered to the active window, so being visible is not enough here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keySequence(window, keys);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }
}

// The two pickers treat an unknown value differently. The appearance picker selects no segment,
// while its symbol and description fall back to those of the system setting; the language picker
// does select System.
TEST_F(SettingsViewTest, UnknownStoredValuesAreShownAsSystem)
{
    applicationSettings()->setValue(QLatin1String(kAppearanceModeKey), QStringLiteral("neon"));
    applicationSettings()->setValue(QLatin1String(kAppLanguageKey), QStringLiteral("klingon"));
    const auto view = makeWindow();
    GeneralSettingsView *general = view->general();

    // Minus one means no selection. A missing value, by contrast, selects segment 0.
    EXPECT_EQ(general->appearancePicker()->currentIndex(), -1);
    EXPECT_EQ(general->appearanceSymbol()->symbol(), QStringLiteral("circle.lefthalf.filled"));
    EXPECT_EQ(general->appearanceDescription()->text(), kFollowsTheSystemGerman);
    EXPECT_EQ(general->languagePicker()->currentText(), QStringLiteral("System"));
    EXPECT_EQ(general->appearancePicker()->titles(),
              (QStringList{QStringLiteral("System folgen"), QStringLiteral("Hell"),
                           QStringLiteral("Dunkel")}));
    // Showing them writes nothing.
    EXPECT_EQ(stored(kAppearanceModeKey), QStringLiteral("neon"));
    EXPECT_EQ(stored(kAppLanguageKey), QStringLiteral("klingon"));
}

TEST_F(SettingsViewTest, AboutTabShowsTheVersionAndOpensEveryLinkOnItsOwnPage)
{
    const auto view = makeWindow();
    // Index 2 is the About tab; its links must be on the visible page to be clicked.
    view->tabs()->setCurrentIndex(2);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Über"));
    AboutSettingsView *about = view->about();
    EXPECT_EQ(about->versionLabel()->text(), QStringLiteral("Version " ARCHVANE_VERSION " (1)"));

    // The fixture's openUrl action appends each URL, so one click per link gives one entry per
    // link.
    for (LinkButton *link : about->links())
        QTest::mouseClick(link, Qt::LeftButton);
    // Comparing the whole list checks number, order and target at once: a link that opened twice
    // or led to its neighbour's page would fail.
    EXPECT_EQ(opened, (QList<QUrl>{links.settingsWebSite, links.terms, links.privacy, links.imprint,
                                   links.withdrawal, links.help, links.supportMail}));
    EXPECT_EQ(opened.at(1).path(), QStringLiteral("/agb"));
    EXPECT_EQ(opened.last().scheme(), QStringLiteral("mailto"));
}

} // namespace

TEST_F(SettingsViewTest, GroupSwitchesShowAndChangeTheSessionsOptions)
{
    const auto view = makeWindow();
    // Index 1 is the scan tab. Widgets on a page that is not current report themselves as not
    // visible, which expectShown would reject.
    view->tabs()->setCurrentIndex(1);
    // A reference, so each later read sees the options as they are then.
    const ScanSession &session = harness.coordinator().session();
    const auto groups = locationGroups();
    const QList<QCheckBox *> switches = view->scan()->groupSwitches();
    // Switches and groups are matched by position below, so differing sizes must end the test
    // here.
    ASSERT_EQ(switches.size(), qsizetype(groups.size()));
    // Checks each switch against its group: the label in the current view language, and the tick
    // against the option that the group's member pointer selects.
    const auto expectShown = [&](const char *when) {
        for (size_t i = 0; i < groups.size(); ++i) {
            SCOPED_TRACE(std::string(when) + ": " + groups[i].key);
            EXPECT_TRUE(switches.at(qsizetype(i))->isVisible());
            EXPECT_EQ(switches.at(qsizetype(i))->text(), viewText(groups[i].settingsLabel));
            EXPECT_EQ(switches.at(qsizetype(i))->isChecked(), session.options().*groups[i].flag);
        }
    };
    expectShown("at start");
    EXPECT_TRUE(switches.at(0)->isChecked());
    EXPECT_FALSE(switches.at(1)->isChecked()) << "system apps are off by default";

    // Compares the key as text through a projection, so the test does not depend on where the
    // group stands in the list.
    const auto runtimes =
        std::ranges::find(groups, std::string_view("includeRuntimes"), &LocationGroup::key);
    ASSERT_NE(runtimes, groups.end());
    // The group's distance from the start is also the index of its switch.
    QCheckBox *runtimesSwitch = switches.at(runtimes - groups.begin());
    EXPECT_EQ(runtimesSwitch->text(), QStringLiteral("Laufzeitumgebungen, Treiber und Spiele"));
    // The click toggles, so the option has to be on for the next checks to mean anything.
    ASSERT_TRUE(session.options().includeRuntimes);
    QTest::mouseClick(runtimesSwitch, Qt::LeftButton);
    EXPECT_FALSE(session.options().includeRuntimes);
    EXPECT_FALSE(runtimesSwitch->isChecked());
    EXPECT_EQ(session.options().includeApplications, ScanOptions{}.includeApplications)
        << "the other groups stay";

    // Starts from the current options, in which the click has just turned the runtimes off.
    // Changing three of them, some on and one off, shows that the switches follow in both
    // directions.
    ScanOptions elsewhere = session.options();
    elsewhere.includeRuntimes = true;
    elsewhere.includeSystemApps = true;
    elsewhere.includeAudioPlugins = false;
    harness.coordinator().scans().setOptions(elsewhere);
    QCoreApplication::processEvents();
    EXPECT_TRUE(runtimesSwitch->isChecked());
    expectShown("changed elsewhere");
    // Ticking a switch from code must not act like a user's click; comparing the complete options
    // would reveal one that was written back.
    EXPECT_EQ(session.options(), elsewhere) << "showing the options does not write them back";

    // The switch already on screen is relabelled; no new window is needed.
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    EXPECT_EQ(runtimesSwitch->text(), QStringLiteral("Runtimes, drivers and games"));
}
