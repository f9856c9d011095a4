#include "ui/view_text.h"

#include "platform/strings.h"
#include "support/isolated_settings.h"
#include "widget_application.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace archvane;

namespace {

class ViewTextTest : public ::testing::Test {
protected:
    ViewTextTest() { test::widgetApplication(); }
    ~ViewTextTest() override
    {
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
    EXPECT_EQ(viewText("Kein Schlüssel der Tabelle"), QStringLiteral("Kein Schlüssel der Tabelle"));
    EXPECT_EQ(currentViewLocale().language(), QLocale::English);

    language.setLanguage(AppLanguage::german);
    EXPECT_EQ(viewText("Dunkel"), QStringLiteral("Dunkel"));
    EXPECT_EQ(viewText("Aktuell (%1)", QStringLiteral("2.1")), QStringLiteral("Aktuell (2.1)"));
    EXPECT_EQ(currentViewLocale().language(), QLocale::German);
}

TEST_F(ViewTextTest, LanguageChangedOnlyOnARealChange)
{
    ViewLanguage &language = ViewLanguage::instance();
    language.setLanguage(AppLanguage::german);
    QSignalSpy spy(&language, &ViewLanguage::languageChanged);

    language.setLanguage(AppLanguage::german);
    EXPECT_EQ(spy.count(), 0);
    language.setLanguage(AppLanguage::english);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(language.language(), AppLanguage::english);
}

TEST_F(ViewTextTest, TextsMadeOutsideViewsKeepTheStartupLanguage)
{
    setStartupLanguage(QStringLiteral("de"));
    ViewLanguage::instance().setLanguage(AppLanguage::english);
    EXPECT_EQ(localized("Nativ"), QStringLiteral("Nativ"));
    EXPECT_EQ(viewText("Nativ"), QStringLiteral("Native"));

    setStartupLanguage(QStringLiteral("en"));
    ViewLanguage::instance().setLanguage(AppLanguage::german);
    EXPECT_EQ(localized("Nativ"), QStringLiteral("Native"));
    EXPECT_EQ(viewText("Nativ"), QStringLiteral("Nativ"));
}

} // namespace
