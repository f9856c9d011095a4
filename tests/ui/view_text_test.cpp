/*
 * Checks that one switch of ViewLanguage carries along the view texts, plural forms, the locale,
 * Qt's own texts and the texts from localized(). The tests set the language on the shared
 * ViewLanguage instance and then look texts up again. As that instance outlives a test, the
 * fixture puts German back at the end. The lookup keys are themselves German, so English results
 * show that a table was really used.
 */
#include "ui/view_text.h"

#include "platform/strings.h"
#include "support/isolated_settings.h"
#include "widget_application.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace archvane;

namespace {

class ViewTextTest : public ::testing::Test {
protected:
    ViewTextTest() { test::widgetApplication(); }
    ~ViewTextTest() override
    {
        // This body runs before the settings member is destroyed, so both resets happen while the
        // isolated settings are still in place.
        ViewLanguage::instance().setLanguage(AppLanguage::german);
        setStartupLanguage(QStringLiteral("de"));
    }
    test::IsolatedSettings settings;
};

TEST_F(ViewTextTest, LooksUpInTheViewLanguageAndFallsBackToTheKey)
{
    ViewLanguage &language = ViewLanguage::instance();
    language.setLanguage(AppLanguage::english);
    EXPECT_EQ(viewText("Dunkel"), QStringLiteral("Dark"));
    EXPECT_EQ(viewText("Aktuell (%1)", QStringLiteral("2.1")), QStringLiteral("Up to date (2.1)"));
    // A key without an entry comes back unchanged, umlaut included, even in English.
    EXPECT_EQ(viewText("Kein Schlüssel der Tabelle"), QStringLiteral("Kein Schlüssel der Tabelle"));
    EXPECT_EQ(currentViewLocale().language(), QLocale::English);

    language.setLanguage(AppLanguage::german);
    EXPECT_EQ(viewText("Dunkel"), QStringLiteral("Dunkel"));
    EXPECT_EQ(viewText("Aktuell (%1)", QStringLiteral("2.1")), QStringLiteral("Aktuell (2.1)"));
    EXPECT_EQ(currentViewLocale().language(), QLocale::German);
}

TEST_F(ViewTextTest, CountsTakeThePluralFormOfTheViewLanguage)
{
    ViewLanguage &language = ViewLanguage::instance();
    language.setLanguage(AppLanguage::english);
    EXPECT_EQ(viewText("%n Byte", nullptr, 1), QStringLiteral("1 byte"));
    EXPECT_EQ(viewText("%n Byte", nullptr, 2), QStringLiteral("2 bytes"));
    language.setLanguage(AppLanguage::german);
    // The key holds the plural wording, so falling back to it would fail for 1: noun and verb both
    // change.
    EXPECT_EQ(viewText("%n Apps/Komponenten benötigen Rosetta 2.", nullptr, 1),
              QStringLiteral("1 App/Komponente benötigt Rosetta 2."));
    EXPECT_EQ(viewText("%n Apps/Komponenten benötigen Rosetta 2.", nullptr, 5),
              QStringLiteral("5 Apps/Komponenten benötigen Rosetta 2."));
}

// The standard menus, dialogs and key names are Qt's; they switch with the views.
TEST_F(ViewTextTest, QtsOwnTextsFollowTheViewLanguage)
{
    const auto firstEntryOfTheEditMenu = [] {
        QLineEdit field;
        // The caller owns the menu. Declared after the field, it is destroyed before it.
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        return menu->actions().first()->text().section(u'\t', 0, 0); // "&Undo\tCtrl+Z"
    };
    ViewLanguage &language = ViewLanguage::instance();
    language.setLanguage(AppLanguage::german);
    EXPECT_EQ(firstEntryOfTheEditMenu(), QStringLiteral("&Rückgängig"));
    language.setLanguage(AppLanguage::english);
    EXPECT_EQ(firstEntryOfTheEditMenu(), QStringLiteral("&Undo"));
#ifndef Q_OS_MACOS // the Mac writes keys as symbols in every language
    // One sequence object serves both languages: its text is made at each toString() call, so it
    // follows the switch.
    const QKeySequence rescan(Qt::CTRL | Qt::Key_R);
    EXPECT_EQ(rescan.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+R"));
    language.setLanguage(AppLanguage::german);
    EXPECT_EQ(rescan.toString(QKeySequence::NativeText), QStringLiteral("Strg+R"));
#endif
}

TEST_F(ViewTextTest, LanguageChangedOnlyOnARealChange)
{
    ViewLanguage &language = ViewLanguage::instance();
    language.setLanguage(AppLanguage::german);
    // The spy starts after German is set, so a signal from that first call, whatever language was
    // active before, is not counted.
    QSignalSpy spy(&language, &ViewLanguage::languageChanged);

    language.setLanguage(AppLanguage::german);
    EXPECT_EQ(spy.count(), 0);
    language.setLanguage(AppLanguage::english);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(language.language(), AppLanguage::english);
}

// A switch of the window's language takes the texts the model makes along: one language.
TEST_F(ViewTextTest, TextsMadeOutsideViewsFollowASwitch)
{
    // Startup and view language start out equal; from here on only the view language is switched,
    // and localized() must follow it.
    setStartupLanguage(QStringLiteral("de"));
    ViewLanguage::instance().setLanguage(AppLanguage::german);
    EXPECT_EQ(localized("Nativ"), QStringLiteral("Nativ"));
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    EXPECT_EQ(localized("Nativ"), QStringLiteral("Native"));
    EXPECT_EQ(viewText("Nativ"), QStringLiteral("Native"));
    ViewLanguage::instance().setLanguage(AppLanguage::german);
    EXPECT_EQ(localized("Nativ"), QStringLiteral("Nativ"));
}

} // namespace
