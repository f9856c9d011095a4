/*
 * Checks how German source texts and system errors come out in German and English, and that Qt's
 * own messages follow a separately installed language. Both language settings are shared state
 * that outlives a test, so each test sets the one it needs before looking up a text, and the
 * fixture's destructor puts back German for the startup language and English for Qt.
 */
#include "platform/strings.h"

#include "support/test_application.h"

#include <QCommandLineParser>

#include <gtest/gtest.h>

#include <cerrno>

namespace archvane {
namespace {

class StringsTest : public ::testing::Test {
protected:
    StringsTest() { test::testApplication(); }
    ~StringsTest() override
    {
        setStartupLanguage(QStringLiteral("de"));
        installQtTranslations(QStringLiteral("en"));
    }
};

TEST_F(StringsTest, CountsTakeThePluralFormOfEachLanguage)
{
    struct Case {
        const char *language;
        int count;
        const char *expected;
    };
    // The key is itself the German plural wording, so the row for "de" with 1 shows that German
    // also goes through a plural table. Zero takes the plural form in both languages.
    const Case cases[] = {
        {"de", 1, "1 App/Komponente benötigt Rosetta 2."},
        {"de", 3, "3 Apps/Komponenten benötigen Rosetta 2."},
        {"de", 0, "0 Apps/Komponenten benötigen Rosetta 2."},
        {"en", 1, "1 app/component needs Rosetta 2."},
        {"en", 14, "14 apps/components need Rosetta 2."},
        {"en", 0, "0 apps/components need Rosetta 2."},
    };
    for (const Case &c : cases) {
        setStartupLanguage(QLatin1String(c.language));
        EXPECT_EQ(localized("%n Apps/Komponenten benötigen Rosetta 2.", nullptr, c.count),
                  QString::fromUtf8(c.expected))
            << c.language << " " << c.count;
    }
    // A counted key without a table entry is the key with the count filled in.
    EXPECT_EQ(localized("%n Dinge ohne Eintrag", nullptr, 2),
              QStringLiteral("2 Dinge ohne Eintrag"));
}

TEST_F(StringsTest, SocketErrorsInQtsWordsOfTheStartupLanguage)
{
    setStartupLanguage(QStringLiteral("de"));
    EXPECT_EQ(systemErrorText(ECONNREFUSED), QStringLiteral("Verbindung verweigert"));
    setStartupLanguage(QStringLiteral("en"));
    EXPECT_EQ(systemErrorText(ECONNREFUSED), QStringLiteral("Connection refused"));
    EXPECT_EQ(systemErrorText(EHOSTUNREACH), QStringLiteral("Host unreachable"));
    // Anything else is the C library's text.
    EXPECT_EQ(systemErrorText(ENOTDIR), qt_error_string(ENOTDIR));
}

TEST_F(StringsTest, QtsOwnTextsFollowTheInstalledLanguage)
{
    // Builds a new parser on each call, so the error text is produced after the language switch
    // just before it and not kept from an earlier one.
    const auto unknownOptionError = [] {
        QCommandLineParser parser;
        parser.parse({QStringLiteral("program"), QStringLiteral("--nonsense")});
        return parser.errorText();
    };
    installQtTranslations(QStringLiteral("en"));
    EXPECT_EQ(unknownOptionError(), QStringLiteral("Unknown option 'nonsense'."));
    installQtTranslations(QStringLiteral("de"));
    EXPECT_EQ(unknownOptionError(), QStringLiteral("Unbekannte Option 'nonsense'."));
}

} // namespace
} // namespace archvane
