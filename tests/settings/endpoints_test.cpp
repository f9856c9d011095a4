/*
 * Checks the two web addresses the program uses and the layers they come from: a built-in default,
 * then a stored setting, then an override from the command line. parseEndpointOptions() takes
 * arguments through the same steps as a program, and accepted values become the override that
 * currentEndpoints() reports. That override is shared by the whole process, so the cases with
 * refused values must leave nothing behind for the sequence test, which starts by expecting the
 * defaults.
 */
#include "settings/endpoints.h"

#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "support/test_application.h"

#include <QCommandLineParser>
#include <QSettings>

#include <gtest/gtest.h>

namespace archvane {
namespace {

// The options as a program parses them: the parser's error, else the options' own.
std::optional<QString> parseEndpointOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    const EndpointOptions options;
    options.addTo(parser);
    // parse() expects the program name as the first argument, and it reports an error where
    // process() would end the program.
    if (!parser.parse(QStringList{QStringLiteral("archvane")} + arguments))
        return parser.errorText();
    // read() returns nothing when it accepts the values, and then it has also set the override;
    // otherwise it returns the message.
    return options.read(parser);
}

TEST(EndpointOptionsTest, RejectsMissingOrUnusableValues)
{
    const struct {
        QStringList arguments;
        const char *message;
    } cases[] = {
        {{QStringLiteral("--store-endpoint")}, "Missing value after '--store-endpoint'."},
        {{QStringLiteral("scan"), QStringLiteral("--maker-site")},
         "Missing value after '--maker-site'."},
        {{QStringLiteral("--maker-site"), QStringLiteral("quillmere.de")},
         "--maker-site: keine http(s)-URL: quillmere.de"},
        {{QStringLiteral("--maker-site"), QStringLiteral("ftp://quillmere.de")},
         "--maker-site: keine http(s)-URL: ftp://quillmere.de"},
        {{QStringLiteral("--store-endpoint"), QStringLiteral("http://")},
         "--store-endpoint: keine http(s)-URL: http://"},
        {{QStringLiteral("--store-endpoint"), QStringLiteral("http://a b")},
         "--store-endpoint: keine http(s)-URL: http://a b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseEndpointOptions(c.arguments), QString::fromLatin1(c.message));
}

TEST(EndpointOptionsTest, UsageNamesEachOptionWithItsDefault)
{
    const QStringList lines = EndpointOptions().usage().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("  --store-endpoint URL  Wurzel des Store-Suchdienstes")));
    EXPECT_TRUE(lines[0].contains(defaultEndpoints().storeLookup.toString()));
    // The descriptions line up: "--store-endpoint URL" has 20 characters and two blanks,
    // "--maker-site URL" has 16 and six, so both come to 22.
    EXPECT_TRUE(lines[1].startsWith(
        QStringLiteral("  --maker-site URL      Wurzel der Website des Herstellers")));
    EXPECT_TRUE(lines[1].contains(defaultEndpoints().makerSite.toString()));
}

// One sequence, because an override lasts for the rest of the process.
TEST(EndpointsTest, DefaultThenSettingThenOverride)
{
    test::testApplication();
    test::TempDir settingsDir;
    // The paths are set before the first QSettings of this test, because objects that already
    // exist keep the path they were created with.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());

    const Endpoints defaults = defaultEndpoints();
    EXPECT_EQ(defaults.storeLookup, QUrl(QStringLiteral("https://itunes.apple.com")));
    EXPECT_EQ(defaults.makerSite.scheme(), QStringLiteral("https"));
    EXPECT_EQ(currentEndpoints().storeLookup, defaults.storeLookup);
    EXPECT_EQ(currentEndpoints().makerSite, defaults.makerSite);

    {
        // The inner scope ends the life of this object, which writes out its changes before the
        // endpoints are read again.
        QSettings settings;
        settings.setValue(QStringLiteral("storeLookupEndpoint"),
                          QStringLiteral("http://127.0.0.1:9"));
        settings.setValue(QStringLiteral("makerSite"), QStringLiteral("not a web address"));
    }
    EXPECT_EQ(currentEndpoints().storeLookup, QUrl(QStringLiteral("http://127.0.0.1:9")));
    // An unusable setting is passed over for its own endpoint only: the maker site keeps its
    // default while the stored store address takes effect.
    EXPECT_EQ(currentEndpoints().makerSite, defaults.makerSite);

    EXPECT_EQ(parseEndpointOptions({QStringLiteral("scan"), QStringLiteral("--maker-site"),
                                    QStringLiteral("http://127.0.0.1:7/site"),
                                    QStringLiteral("--store-endpoint"),
                                    QStringLiteral("http://[::1]:8")}),
              std::nullopt);
    // The override wins over the stored settings, and the leading "scan" does not disturb the
    // options.
    EXPECT_EQ(currentEndpoints().makerSite, QUrl(QStringLiteral("http://127.0.0.1:7/site")));
    EXPECT_EQ(currentEndpoints().storeLookup, QUrl(QStringLiteral("http://[::1]:8")));

    // A refused value leaves the whole override as it was, the other option's too.
    EXPECT_TRUE(parseEndpointOptions({QStringLiteral("--store-endpoint"),
                                      QStringLiteral("http://127.0.0.1:6"),
                                      QStringLiteral("--maker-site"), QStringLiteral("x")}));
    EXPECT_EQ(currentEndpoints().makerSite, QUrl(QStringLiteral("http://127.0.0.1:7/site")));
    EXPECT_EQ(currentEndpoints().storeLookup, QUrl(QStringLiteral("http://[::1]:8")));
    // Only the option given is overridden.
    overrideEndpoints(QUrl(QStringLiteral("http://127.0.0.1:5")), std::nullopt);
    EXPECT_EQ(currentEndpoints().storeLookup, QUrl(QStringLiteral("http://127.0.0.1:5")));
    // std::nullopt keeps the earlier override on port 7; it does not go back to the setting or the
    // default.
    EXPECT_EQ(currentEndpoints().makerSite, QUrl(QStringLiteral("http://127.0.0.1:7/site")));
}

} // namespace
} // namespace archvane
