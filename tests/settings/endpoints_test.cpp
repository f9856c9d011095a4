/*
 * Follows the two web endpoints, store lookup and maker site, from built-in defaults through
 * stored settings to command line options. The option tests parse argument lists and compare error
 * texts and the layout of the usage text. The last test walks the order of precedence in one
 * process: an override beats a setting, and a setting beats the default. Accepted options change
 * state that lasts for the process, so the order of its steps matters.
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

using namespace Qt::StringLiterals;

// The options as a program parses them: the parser's error, else the options' own.
std::optional<QString> parseEndpointOptions(const QStringList &arguments)
{
    // parse() reports an error to the caller, where process() would end the test program. The
    // parser takes the first list entry as the program name, so one is put in front. No value
    // returned means the options were accepted, and read() has then put them into effect.
    QCommandLineParser parser;
    const EndpointOptions options;
    options.addTo(parser);
    if (!parser.parse(QStringList{QStringLiteral("archvane")} + arguments))
        return parser.errorText();
    return options.read(parser);
}

TEST(EndpointOptionsTest, RejectsMissingOrUnusableValues)
{
    // The first two messages are the parser's own, for an option with nothing behind it. The
    // others come from read(): no scheme, a scheme other than http(s), no host, and a host with a
    // space.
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

// With its indent of two, "  --store-endpoint URL" takes 22 characters: it fits before column 32,
// but not before column 20, where the description has to move down.
TEST(EndpointOptionsTest, UsageNamesEachOptionWithItsDefaultInItsColumns)
{
    const QString usage = EndpointOptions().usage(32, 80);
    EXPECT_TRUE(usage.contains(defaultEndpoints().storeLookup.toString()));
    EXPECT_TRUE(usage.contains(defaultEndpoints().makerSite.toString()));
    QStringList options;
    for (const QString &line : usage.split(u'\n', Qt::SkipEmptyParts)) {
        EXPECT_LE(line.size(), 80) << line.toStdString();
        EXPECT_NE(line.at(32), u' ') << line.toStdString();
        // A line that starts an option gives its synopsis and the first six characters of its
        // description, just enough for "Wurzel". Other lines must be continuations with an empty
        // left column.
        if (line.startsWith(u"  --"))
            options.append(line.left(32).trimmed() + u' ' + line.mid(32, 6));
        else
            EXPECT_TRUE(line.left(32).trimmed().isEmpty()) << line.toStdString();
    }
    EXPECT_EQ(options,
              (QStringList{u"--store-endpoint URL Wurzel"_s, u"--maker-site URL Wurzel"_s}));
    // A synopsis as wide as the column puts its description on the next line.
    EXPECT_TRUE(EndpointOptions().usage(20, 80).startsWith(u"  --store-endpoint URL\n"_s));
}

// One sequence, because an override lasts for the rest of the process.
TEST(EndpointsTest, DefaultThenSettingThenOverride)
{
    // A QSettings made without arguments takes its names from the application object, so that
    // comes first.
    test::testApplication();
    test::TempDir settingsDir;
    // setPath acts on QSettings objects made afterwards, so the redirection has to precede the
    // first read of an endpoint.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());

    const Endpoints defaults = defaultEndpoints();
    EXPECT_EQ(defaults.storeLookup, QUrl(QStringLiteral("https://itunes.apple.com")));
    EXPECT_EQ(defaults.makerSite.scheme(), QStringLiteral("https"));
    EXPECT_EQ(currentEndpoints().storeLookup, defaults.storeLookup);
    EXPECT_EQ(currentEndpoints().makerSite, defaults.makerSite);

    {
        // The block ends the object, whose destructor writes out pending values, before the
        // endpoints are read again.
        QSettings settings;
        settings.setValue(QStringLiteral("storeLookupEndpoint"),
                          QStringLiteral("http://127.0.0.1:9"));
        settings.setValue(QStringLiteral("makerSite"), QStringLiteral("not a web address"));
    }
    EXPECT_EQ(currentEndpoints().storeLookup, QUrl(QStringLiteral("http://127.0.0.1:9")));
    // The unusable maker site falls back to its default by itself; the valid store address stored
    // beside it still counts.
    EXPECT_EQ(currentEndpoints().makerSite, defaults.makerSite);

    // Options are accepted after a positional argument and in either order. Both now win over the
    // settings, which still hold port 9.
    EXPECT_EQ(parseEndpointOptions({QStringLiteral("scan"), QStringLiteral("--maker-site"),
                                    QStringLiteral("http://127.0.0.1:7/site"),
                                    QStringLiteral("--store-endpoint"),
                                    QStringLiteral("http://[::1]:8")}),
              std::nullopt);
    EXPECT_EQ(currentEndpoints().makerSite, QUrl(QStringLiteral("http://127.0.0.1:7/site")));
    EXPECT_EQ(currentEndpoints().storeLookup, QUrl(QStringLiteral("http://[::1]:8")));

    // A refused value leaves the whole override as it was, the other option's too.
    EXPECT_TRUE(parseEndpointOptions({QStringLiteral("--store-endpoint"),
                                      QStringLiteral("http://127.0.0.1:6"),
                                      QStringLiteral("--maker-site"), QStringLiteral("x")}));
    // Port 6 was a valid address and came first, yet it is not applied, because the values take
    // effect together or not at all.
    EXPECT_EQ(currentEndpoints().makerSite, QUrl(QStringLiteral("http://127.0.0.1:7/site")));
    EXPECT_EQ(currentEndpoints().storeLookup, QUrl(QStringLiteral("http://[::1]:8")));
    // Only the option given is overridden.
    overrideEndpoints(QUrl(QStringLiteral("http://127.0.0.1:5")), std::nullopt);
    EXPECT_EQ(currentEndpoints().storeLookup, QUrl(QStringLiteral("http://127.0.0.1:5")));
    // No value means "keep what is in force": the earlier override stays, and neither setting nor
    // default comes back.
    EXPECT_EQ(currentEndpoints().makerSite, QUrl(QStringLiteral("http://127.0.0.1:7/site")));
}

} // namespace
} // namespace archvane
