#include "settings/endpoints.h"

#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "support/test_application.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace archvane {
namespace {

TEST(EndpointOptionsTest, RejectsMissingOrUnusableValues)
{
    const QStringList bad[] = {
        {QStringLiteral("--store-endpoint")},
        {QStringLiteral("scan"), QStringLiteral("--maker-site")},
        {QStringLiteral("--maker-site"), QStringLiteral("quillmere.de")},
        {QStringLiteral("--maker-site"), QStringLiteral("ftp://quillmere.de")},
        {QStringLiteral("--store-endpoint"), QStringLiteral("http://")},
        {QStringLiteral("--store-endpoint"), QStringLiteral("http://a b")},
    };
    for (const QStringList &arguments : bad) {
        const Result<QStringList> result = takeEndpointOptions(arguments);
        EXPECT_FALSE(result) << arguments.join(u' ').toStdString();
    }
}

// One sequence, because an override lasts for the rest of the process.
TEST(EndpointsTest, DefaultThenSettingThenOverride)
{
    test::testApplication();
    test::TempDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());

    const Endpoints defaults = defaultEndpoints();
    EXPECT_EQ(defaults.storeLookup, QUrl(QStringLiteral("https://itunes.apple.com")));
    EXPECT_EQ(defaults.makerSite.scheme(), QStringLiteral("https"));
    EXPECT_EQ(currentEndpoints().storeLookup, defaults.storeLookup);
    EXPECT_EQ(currentEndpoints().makerSite, defaults.makerSite);

    {
        QSettings settings;
        settings.setValue(QStringLiteral("storeLookupEndpoint"),
                          QStringLiteral("http://127.0.0.1:9"));
        settings.setValue(QStringLiteral("makerSite"), QStringLiteral("not a web address"));
    }
    EXPECT_EQ(currentEndpoints().storeLookup, QUrl(QStringLiteral("http://127.0.0.1:9")));
    EXPECT_EQ(currentEndpoints().makerSite, defaults.makerSite);

    const Result<QStringList> rest =
        takeEndpointOptions({QStringLiteral("scan"), QStringLiteral("--maker-site"),
                             QStringLiteral("http://127.0.0.1:7/site"), QStringLiteral("--json"),
                             QStringLiteral("--store-endpoint"), QStringLiteral("http://[::1]:8")});
    ASSERT_TRUE(rest);
    EXPECT_EQ(*rest, (QStringList{QStringLiteral("scan"), QStringLiteral("--json")}));
    EXPECT_EQ(currentEndpoints().makerSite, QUrl(QStringLiteral("http://127.0.0.1:7/site")));
    EXPECT_EQ(currentEndpoints().storeLookup, QUrl(QStringLiteral("http://[::1]:8")));

    // A failed parse leaves the override as it was.
    EXPECT_FALSE(takeEndpointOptions({QStringLiteral("--maker-site"), QStringLiteral("x")}));
    EXPECT_EQ(currentEndpoints().makerSite, QUrl(QStringLiteral("http://127.0.0.1:7/site")));
}

} // namespace
} // namespace archvane
