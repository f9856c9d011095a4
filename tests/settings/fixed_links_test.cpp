/*
 * Checks the fixed web and mail links that are derived from the address of the maker's site. One
 * test spells out each link for a sample site, one expects the program to stop when no valid links
 * can be made, and one applies the rules to the default site.
 */
#include "settings/fixed_links.h"

#include "settings/endpoints.h"

#include <gtest/gtest.h>

using namespace archvane;

namespace {

TEST(FixedLinksTest, EveryLinkIsItsOwnPageOnTheMakerSite)
{
    // With or without the closing slash the site must give the same links, so "agb" follows
    // exactly one slash.
    for (const char *site : {"https://www.maker.test", "https://www.maker.test/"}) {
        const FixedLinks links = fixedLinksFor(QUrl(QString::fromLatin1(site)));
        EXPECT_EQ(links.settingsWebSite, QUrl(QStringLiteral("https://www.maker.test/"))) << site;
        EXPECT_EQ(links.welcomeWebSite, links.settingsWebSite);
        EXPECT_EQ(links.terms, QUrl(QStringLiteral("https://www.maker.test/agb")));
        EXPECT_EQ(links.privacy, QUrl(QStringLiteral("https://www.maker.test/datenschutz")));
        EXPECT_EQ(links.imprint, QUrl(QStringLiteral("https://www.maker.test/impressum")));
        EXPECT_EQ(links.withdrawal, QUrl(QStringLiteral("https://www.maker.test/widerruf")));
        EXPECT_EQ(links.help, QUrl(QStringLiteral("https://www.maker.test/help")));
        EXPECT_EQ(links.supportEmail, QStringLiteral("support@maker.test"));
        EXPECT_EQ(links.supportMail, QUrl(QStringLiteral("mailto:support@maker.test")));
    }
}

TEST(FixedLinksDeathTest, ASiteThatGivesNoValidLinksStopsTheProgram)
{
    // The call runs in a child process, whose error output must match the text.
    EXPECT_DEATH(fixedLinksFor(QUrl(QStringLiteral("no site at all"))), "no valid URL");
    EXPECT_DEATH(fixedLinksFor(QUrl()), "no valid URL");
}

} // namespace

namespace {

TEST(FixedLinksTest, TheDefaultMakerSiteGivesSecureLinks)
{
    const FixedLinks links = fixedLinksFor(defaultEndpoints().makerSite);
    for (const QUrl &url : {links.settingsWebSite, links.terms, links.privacy, links.imprint,
                            links.withdrawal, links.help}) {
        EXPECT_EQ(url.scheme(), QStringLiteral("https")) << url.toString().toStdString();
        EXPECT_EQ(url.host(), defaultEndpoints().makerSite.host());
    }
    EXPECT_TRUE(links.supportEmail.endsWith(defaultEndpoints().makerSite.host()));
}

} // namespace
