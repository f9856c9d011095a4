/*
 * Follows the maker's list of apps from JSON text to the list that is shown. decodeCatalogue() is
 * strict and fails on one bad entry; fetchCatalogue() loads the text from a site and turns an
 * unusable answer into an empty list, but reports a failed transfer as an error. shownApps() falls
 * back to the built-in list in both cases. The fetch tests run against a local HTTP server, so
 * they need no outside network.
 */
#include "settings/maker_catalogue.h"

#include "settings/endpoints.h"
#include "support/http_test_server.h"
#include "support/qt_app.h"
#include "support/test_application.h"

#include <QObject>
#include <QSet>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using namespace std::chrono_literals;
using test::HttpTestServer;

// The first entry has a key the decoder does not know, "rank", which must do no harm. The second
// has a null icon, which counts as none.
const char *const kTwoApps = R"([
  {"name":"Taktwerk","tagline":"Zeit","url":"https://q.example/t","icon":"https://q.example/t.png","rank":1},
  {"name":"Wortwerk","tagline":"Text","url":"https://q.example/w","icon":null}
])";

TEST(DecodeCatalogueTest, KeepsOrderAndReadsTheIconKey)
{
    const Result<QList<QuillmereApp>> apps = decodeCatalogue(kTwoApps);
    ASSERT_TRUE(apps) << apps.error().message.toStdString();
    const QList<QuillmereApp> expected = {
        {QStringLiteral("Taktwerk"), QStringLiteral("Zeit"), QStringLiteral("https://q.example/t"),
         QStringLiteral("https://q.example/t.png")},
        {QStringLiteral("Wortwerk"), QStringLiteral("Text"), QStringLiteral("https://q.example/w"),
         std::nullopt},
    };
    EXPECT_EQ(*apps, expected);
    // A missing icon key reads the same as a null one. The two entries are equal on purpose.
    const Result<QList<QuillmereApp>> noIcon = decodeCatalogue(
        R"([{"name":"A","tagline":"B","url":"C"},{"name":"A","tagline":"B","url":"C"}])");
    ASSERT_TRUE(noIcon);
    EXPECT_EQ(noIcon->size(), 2); // no de-duplication
    EXPECT_FALSE(noIcon->first().iconURL);
    EXPECT_TRUE(decodeCatalogue("[]")->isEmpty());
}

TEST(DecodeCatalogueTest, OneBadEntryFailsTheWhole)
{
    // In turn: a required key missing, null or of the wrong type, an icon that is neither text nor
    // null, an element that is no object, a top level that is no array, and text that is not JSON.
    // The good first entry in some of them must not survive as a partial list.
    const char *const bad[] = {
        R"([{"name":"A","tagline":"B","url":"C"},{"name":"A","url":"C"}])",
        R"([{"name":"A","tagline":null,"url":"C"}])",
        R"([{"name":"A","tagline":"B","url":7}])",
        R"([{"name":"A","tagline":"B","url":"C","icon":5}])",
        R"([{"name":"A","tagline":"B","url":"C"}, "more"])",
        R"({"name":"A","tagline":"B","url":"C"})",
        "not json",
        "",
    };
    for (const char *json : bad)
        EXPECT_FALSE(decodeCatalogue(json)) << json;
}

TEST(QuillmereAppTest, EqualAndHashedOverAllFields)
{
    const QuillmereApp a{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                         std::nullopt};
    QuillmereApp withIcon = a;
    // Assigning a null QString still gives the optional a value, so this differs from
    // std::nullopt.
    withIcon.iconURL = QString();
    QuillmereApp otherTagline = a;
    otherTagline.tagline = QStringLiteral("X");
    EXPECT_NE(a, withIcon); // an empty icon text is not an absent one
    EXPECT_NE(a, otherTagline);
    // Four values go in and a is there twice, so three remain. This needs a hash that agrees with
    // the comparison.
    const QSet<QuillmereApp> set{a, a, withIcon, otherTagline};
    EXPECT_EQ(set.size(), 3);
}

TEST(BuiltInAppsTest, EightEntriesOnTheMakerSite)
{
    const QList<QuillmereApp> apps = builtInApps();
    ASSERT_EQ(apps.size(), 8);
    QSet<QString> urls;
    for (const QuillmereApp &app : apps) {
        EXPECT_FALSE(app.name.isEmpty());
        EXPECT_FALSE(app.tagline.isEmpty());
        const QUrl page(app.url);
        EXPECT_TRUE(page.isValid()) << app.url.toStdString();
        // The host is compared with the endpoint in force and not with the default, so the
        // built-in list has to follow an override.
        EXPECT_EQ(page.host(), currentEndpoints().makerSite.host());
        ASSERT_TRUE(app.iconURL);
        EXPECT_EQ(QUrl(*app.iconURL).host(), page.host());
        urls.insert(app.url);
    }
    // Eight different addresses for eight entries: no two share a page.
    EXPECT_EQ(urls.size(), 8);
}

TEST(ShownAppsTest, FetchedListOnlyWhenItHasEntries)
{
    const QList<QuillmereApp> one = {{QStringLiteral("Solo"),
                                      QStringLiteral("Eins"),
                                      QStringLiteral("https://q.example/s"),
                                      {}}};
    EXPECT_EQ(shownApps(one), one);
    EXPECT_EQ(shownApps(QList<QuillmereApp>{}), builtInApps());
    // An error and an empty list lead to the same result, so the caller need not tell them apart.
    EXPECT_EQ(shownApps(Error{QStringLiteral("offline")}), builtInApps());
}

// Gives each test its own server and a fetch() that waits for the answer of the asynchronous call.
class FetchCatalogueTest : public ::testing::Test {
protected:
    // Runs the event loop until the callback has stored its result, for at most 20 seconds. If
    // nothing comes, the expectation fails and the caller gets an error instead of an empty
    // optional. Of the limits, the first is the one that cuts off a late answer and the last is
    // the largest size in bytes.
    Result<QList<QuillmereApp>> fetch(const QUrl &site,
                                      RequestLimits limits = {5s, 20s, 1024 * 1024})
    {
        std::optional<Result<QList<QuillmereApp>>> result;
        // The callback writes to result by reference; context is declared after it and is
        // therefore destroyed first.
        QObject context;
        fetchCatalogue(
            site, &context, [&](Result<QList<QuillmereApp>> r) { result = std::move(r); }, limits);
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 20s));
        return result.value_or(Error{QStringLiteral("no answer")});
    }

    HttpTestServer server;
};

TEST_F(FetchCatalogueTest, ReadsAppsJsonOfTheSite)
{
    server.setReply(QStringLiteral("/apps.json"), HttpTestServer::Reply::ok(kTwoApps));
    const Result<QList<QuillmereApp>> apps = fetch(server.url(QStringLiteral("/")));
    ASSERT_TRUE(apps);
    EXPECT_EQ(*apps, *decodeCatalogue(kTwoApps));
    ASSERT_EQ(server.requests().size(), 1);
    // The site was given with a closing slash here and is given without a path in the tests below;
    // the request must not become "//apps.json".
    EXPECT_EQ(server.requests().first().target, "/apps.json");
}

TEST_F(FetchCatalogueTest, UnusableAnswersGiveAnEmptyList)
{
    // The 404 case carries a valid list, so there the status alone makes the answer unusable.
    struct Case {
        const char *name;
        HttpTestServer::Reply reply;
    };
    const Case cases[] = {
        {"404", HttpTestServer::Reply::withStatus(404, kTwoApps)},
        {"500", HttpTestServer::Reply::withStatus(500, "oops")},
        {"empty array", HttpTestServer::Reply::ok("[]")},
        {"one entry without tagline",
         HttpTestServer::Reply::ok(
             R"([{"name":"A","tagline":"B","url":"C"},{"name":"A","url":"C"}])")},
        {"html", HttpTestServer::Reply::ok("<html></html>")},
    };
    for (const Case &c : cases) {
        server.setReply(QStringLiteral("/apps.json"), c.reply);
        const Result<QList<QuillmereApp>> apps = fetch(server.url());
        // The server did answer, so this is a success with no entries and not an error.
        ASSERT_TRUE(apps) << c.name;
        EXPECT_TRUE(apps->isEmpty()) << c.name;
        EXPECT_EQ(shownApps(apps), builtInApps()) << c.name;
    }
}

TEST_F(FetchCatalogueTest, TransportFailuresAreErrors)
{
    // The reply is held back for 5 seconds against a limit of 300 milliseconds, so the time limit
    // has to end the request.
    server.setReply(QStringLiteral("/apps.json"), HttpTestServer::Reply::slow(5s, kTwoApps));
    const Result<QList<QuillmereApp>> late = fetch(server.url(), {300ms, 20s, 1024 * 1024});
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message, QStringLiteral("Zeitüberschreitung bei der Anforderung."));

    const Result<QList<QuillmereApp>> refused = fetch(HttpTestServer::refusedUrl());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, QStringLiteral("Verbindung verweigert"));
    EXPECT_EQ(shownApps(refused), builtInApps());

    server.setReply(QStringLiteral("/apps.json"), HttpTestServer::Reply::endless());
    // An endless body passes 4096 bytes at some point, and the message names the limit that was
    // given, not the amount received.
    const Result<QList<QuillmereApp>> huge = fetch(server.url(), {5s, 20s, 4096});
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().message, QStringLiteral("Die Antwort ist größer als 4096 Bytes."));
}

} // namespace
} // namespace archvane
