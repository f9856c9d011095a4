/*
 * Checks how an appcast feed is read and how its newest item is compared with an installed copy.
 * latestEntry() is tested directly on feed texts, including malformed and oversized ones;
 * checkAppcast() is tested through a local HTTP server, so status codes, limits and redirects
 * count too. An unreadable feed gives no entry at all and ends as a failure, whereas a readable
 * item without versions is still an entry and ends as up to date. The helpers at the top build the
 * feeds, and the fixture waits for the asynchronous answer.
 */
#include "updates/appcast.h"

#include "support/http_test_server.h"
#include "support/qt_app.h"
#include "support/test_application.h"

#include <QObject>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using namespace std::chrono_literals;
using test::HttpTestServer;

// Wraps the items in a complete document. The prefix can change while the namespace address stays
// the same, which lets a test tell matching by written name from matching by namespace.
QByteArray feed(const QByteArray &items, const QByteArray &prefix = "sparkle")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" xmlns:" + prefix +
           "=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n<channel><title>App</"
           "title>\n" +
           items + "\n</channel></rss>\n";
}

// A feed whose items sit inside depth more elements.
QByteArray nested(int depth, const QByteArray &items)
{
    // The extra elements sit between channel and item and are closed as often as they are opened,
    // so the feed stays well formed and depth is the only thing that varies.
    return feed(QByteArray("<x>").repeated(depth) + items + QByteArray("</x>").repeated(depth));
}

// count distinct empty attributes: a0="" a1="" ...
QByteArray manyAttributes(int count)
{
    // The names must differ, because a repeated attribute makes XML malformed and the feed would
    // be refused for that reason instead of its size. With 120'000 attributes the text has
    // 1'208'890 bytes, above the 1'048'576 of 1 MiB.
    QByteArray attributes;
    for (int i = 0; i < count; ++i)
        attributes += 'a' + QByteArray::number(i) + "=\"\" ";
    return attributes;
}

// No value means that the field was not found in the item. An empty string means that it was there
// but empty, as with an empty enclosure attribute.
AppcastEntry entry(std::optional<QString> version, std::optional<QString> shortVersion)
{
    return {std::move(version), std::move(shortVersion)};
}

// Items are ranked by build, or by short version if there is no build, or as 0 if both are
// missing. Numbers are compared part by part, so 2.10 beats 2.9. A later item replaces the current
// one only if it is greater: 7.0 equals 7, and the first stays.
TEST(LatestEntryTest, PicksTheNewestItem)
{
    struct Case {
        // Shown on failure in place of the body, which can be larger than 1 MiB.
        const char *name;
        QByteArray body;
        // No value means that the feed as a whole was refused or has no finished item. That
        // differs from entry(std::nullopt, std::nullopt), an item that was read but names no
        // version.
        std::optional<AppcastEntry> expected;
    };
    // Within an item the last value read wins: an enclosure with 10 followed by an element with 11
    // gives 11, the other order gives 10. An element of only whitespace changes nothing. Element
    // text is trimmed, attributes are not. Names match as written, so the prefix "sp" is not
    // recognised. CDATA is left out and the text around it joined: 4, .5 in CDATA and .0 give 4.0.
    // An error after a finished item still discards everything, and left(120) cuts inside the rss
    // start tag.
    const Case cases[] = {
        {"highest build wins, in any order",
         feed("<item><sparkle:version>120</sparkle:version></item>"
              "<item><sparkle:version>131</sparkle:version>"
              "<sparkle:shortVersionString>1.3.1</sparkle:shortVersionString></item>"
              "<item><sparkle:version>125</sparkle:version></item>"),
         entry(QStringLiteral("131"), QStringLiteral("1.3.1"))},
        {"equal keys keep the first",
         feed("<item><sparkle:version>7</sparkle:version>"
              "<sparkle:shortVersionString>first</sparkle:shortVersionString></item>"
              "<item><sparkle:version>7.0</sparkle:version>"
              "<sparkle:shortVersionString>second</sparkle:shortVersionString></item>"),
         entry(QStringLiteral("7"), QStringLiteral("first"))},
        {"short version is the key without a build",
         feed("<item><sparkle:shortVersionString>2.9</sparkle:shortVersionString></item>"
              "<item><sparkle:shortVersionString>2.10</sparkle:shortVersionString></item>"),
         entry(std::nullopt, QStringLiteral("2.10"))},
        {"enclosure attributes are read, untrimmed",
         feed("<item><enclosure url=\"https://x/a.zip\" sparkle:version=\" 5 \" "
              "sparkle:shortVersionString=\"\"/></item>"),
         entry(QStringLiteral(" 5 "), QString())},
        {"a child element after the enclosure overrides it",
         feed("<item><enclosure sparkle:version=\"10\" sparkle:shortVersionString=\"1.0\"/>"
              "<sparkle:version>11</sparkle:version></item>"),
         entry(QStringLiteral("11"), QStringLiteral("1.0"))},
        {"an enclosure after the child element overrides it",
         feed("<item><sparkle:version>11</sparkle:version>"
              "<enclosure sparkle:version=\"10\"/></item>"),
         entry(QStringLiteral("10"), std::nullopt)},
        {"whitespace-only element leaves the field, text is trimmed",
         feed("<item><sparkle:version>\n  42\n</sparkle:version>"
              "<sparkle:version>   \n </sparkle:version></item>"),
         entry(QStringLiteral("42"), std::nullopt)},
        {"another namespace prefix is not seen",
         feed("<item><sp:version>999</sp:version>"
              "<enclosure sp:version=\"999\" sp:shortVersionString=\"9.9\"/></item>",
              "sp"),
         entry(std::nullopt, std::nullopt)},
        {"CDATA text is not seen",
         feed("<item><sparkle:version><![CDATA[500]]></sparkle:version>"
              "<sparkle:shortVersionString>4<![CDATA[.5]]>.0</sparkle:shortVersionString></item>"),
         entry(std::nullopt, QStringLiteral("4.0"))},
        {"comments and processing instructions are ignored",
         feed("<item><sparkle:version>3<!-- 9 --><?pi 8?>1</sparkle:version></item>"),
         entry(QStringLiteral("31"), std::nullopt)},
        {"entities are character data",
         feed("<item><sparkle:shortVersionString>1&#46;5</sparkle:shortVersionString></item>"),
         entry(std::nullopt, QStringLiteral("1.5"))},
        {"versions outside an item are ignored; an unfinished item is dropped",
         feed("<sparkle:version>900</sparkle:version><item><sparkle:version>800</sparkle:version>"
              "<item><sparkle:version>2</sparkle:version></item></item>"),
         entry(QStringLiteral("2"), std::nullopt)},
        {"an item without versions is an entry too (key 0)",
         feed("<item><title>no version</title></item>"), entry(std::nullopt, std::nullopt)},
        {"an unversioned item loses to a versioned one",
         feed("<item/><item><sparkle:version>0.1</sparkle:version></item>"),
         entry(QStringLiteral("0.1"), std::nullopt)},
        {"no item", feed(""), std::nullopt},
        {"empty body", QByteArray(), std::nullopt},
        {"not XML", QByteArray("{\"version\": 1}"), std::nullopt},
        {"malformed after a complete item",
         feed("<item><sparkle:version>5</sparkle:version></item><item></wrong>"), std::nullopt},
        {"truncated document", feed("<item><sparkle:version>5</sparkle:version></item>").left(120),
         std::nullopt},
        // rss, channel, item and sparkle:version are four levels.
        {"elements 256 deep", nested(252, "<item><sparkle:version>5</sparkle:version></item>"),
         entry(QStringLiteral("5"), std::nullopt)},
        {"elements 257 deep", nested(253, "<item><sparkle:version>5</sparkle:version></item>"),
         std::nullopt},
        // The reader holds a whole text or start tag; beyond 1 MiB the feed is refused.
        {"release notes under 1 MiB",
         feed("<item><description>" + QByteArray(900 * 1024, 'n') +
              "</description><sparkle:version>6</sparkle:version></item>"),
         entry(QStringLiteral("6"), std::nullopt)},
        {"a text over 1 MiB",
         feed("<item><description>" + QByteArray(1100 * 1024, 'n') +
              "</description><sparkle:version>6</sparkle:version></item>"),
         std::nullopt},
        {"a start tag over 1 MiB",
         feed("<item><enclosure sparkle:version=\"6\" " + manyAttributes(120'000) + "/></item>"),
         std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(latestEntry(c.body), c.expected) << c.name;
}

class CheckAppcastTest : public ::testing::Test {
protected:
    // Runs one check to its end: the callback fills result while waitUntil() keeps the event loop
    // going. If nothing arrives within 20 seconds, the value is notChecked, which matches no
    // expected result.
    UpdateCheckResult check(const QUrl &url, std::optional<QString> version,
                            std::optional<QString> build,
                            RequestLimits limits = {5s, 20s, 1024 * 1024})
    {
        std::optional<UpdateCheckResult> result;
        QObject context;
        checkAppcast(
            url, version, build, &context, [&](UpdateCheckResult r) { result = std::move(r); },
            limits);
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 20s));
        return result.value_or(UpdateCheckResult::notChecked());
    }

    // Sends the feed through a real HTTP request. Each call replaces the reply at the same
    // address, so many feeds can be checked in turn on one server.
    UpdateCheckResult checkFeed(const QByteArray &body, std::optional<QString> version,
                                std::optional<QString> build)
    {
        server.setReply(QStringLiteral("/appcast.xml"), HttpTestServer::Reply::ok(body));
        return check(server.url(QStringLiteral("/appcast.xml")), version, build);
    }

    // Lives as long as one test, so replies and recorded requests do not carry over to the next.
    HttpTestServer server;
};

TEST_F(CheckAppcastTest, ComparesTheNewestItemWithTheInstalledCopy)
{
    // The highest build is in the middle, so taking the first or the last item would give a wrong
    // result.
    const QByteArray builds = feed("<item><sparkle:version>120</sparkle:version></item>"
                                   "<item><sparkle:version>131</sparkle:version>"
                                   "<sparkle:shortVersionString>1.3.1</sparkle:shortVersionString>"
                                   "</item><item><sparkle:version>125</sparkle:version></item>");
    // Both values come from enclosure attributes here, the other place where a feed may state
    // them.
    const QByteArray build1201 = feed("<item><enclosure sparkle:version=\"1201\" "
                                      "sparkle:shortVersionString=\"2.1.1\"/></item>");
    const QByteArray shortOnly =
        feed("<item><sparkle:shortVersionString>2.1.0</sparkle:shortVersionString></item>");
    // The item is read, but its version is not recognised under this prefix. What remains is an
    // entry without versions.
    const QByteArray foreignPrefix = feed("<item><sp:version>9</sp:version></item>", "sp");
    const QString none;
    struct Case {
        const char *name;
        QByteArray body;
        std::optional<QString> version;
        std::optional<QString> build;
        UpdateCheckResult expected;
    };
    // Builds decide if both sides have one: 1201 beats 1200 even though the installed version 9.0
    // is above 2.1.1. If the feed has no build, the versions are compared and the installed build
    // 50 plays no part. A build alone is enough for the installed copy, as with 70 against 77;
    // with neither value the check fails. The version shown is the short one, then the build, then
    // "?".
    const Case cases[] = {
        {"newer build", builds, QStringLiteral("1.2"), QStringLiteral("130"),
         UpdateCheckResult::updateAvailable(QStringLiteral("1.3.1"))},
        {"same build", builds, QStringLiteral("1.3.1"), QStringLiteral("131"),
         UpdateCheckResult::upToDate(QStringLiteral("1.3.1"))},
        {"build 1200 vs 1201", build1201, QStringLiteral("2.1"), QStringLiteral("1200"),
         UpdateCheckResult::updateAvailable(QStringLiteral("2.1.1"))},
        {"build wins over the versions", build1201, QStringLiteral("9.0"), QStringLiteral("1200"),
         UpdateCheckResult::updateAvailable(QStringLiteral("2.1.1"))},
        {"2.1 vs 2.1.0 without build", shortOnly, QStringLiteral("2.1"), std::nullopt,
         UpdateCheckResult::upToDate(QStringLiteral("2.1.0"))},
        {"installed build but feed without build", shortOnly, QStringLiteral("2.0"),
         QStringLiteral("50"), UpdateCheckResult::updateAvailable(QStringLiteral("2.1.0"))},
        {"installed copy without version and build", build1201, std::nullopt, std::nullopt,
         UpdateCheckResult::failed(QStringLiteral("Installierte Version unbekannt"))},
        {"feed without versions shows ?", foreignPrefix, QStringLiteral("1.0"), QStringLiteral("1"),
         UpdateCheckResult::upToDate(QStringLiteral("?"))},
        {"shown version falls back to the build",
         feed("<item><sparkle:version>77</sparkle:version></item>"), std::nullopt,
         QStringLiteral("70"), UpdateCheckResult::updateAvailable(QStringLiteral("77"))},
        {"no completed item", feed("<item>"), QStringLiteral("1.0"), std::nullopt,
         UpdateCheckResult::failed(QStringLiteral("Appcast nicht lesbar"))},
        {"empty body", QByteArray(), QStringLiteral("1.0"), std::nullopt,
         UpdateCheckResult::failed(QStringLiteral("Appcast nicht lesbar"))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkFeed(c.body, c.version, c.build), c.expected) << c.name;
}

TEST_F(CheckAppcastTest, FailsWithTheStatusOrTransportReason)
{
    // The error replies carry this valid feed too, so their failure can come only from the status.
    const QByteArray valid = feed("<item><sparkle:version>2</sparkle:version></item>");
    server.setReply(QStringLiteral("/gone.xml"), HttpTestServer::Reply::withStatus(404, valid));
    server.setReply(QStringLiteral("/error.xml"), HttpTestServer::Reply::withStatus(500, valid));
    server.setReply(QStringLiteral("/slow.xml"), HttpTestServer::Reply::slow(5s, valid));
    // This reply has no end, so the size limit has to stop it. 64 * 1024 gives the 65536 bytes
    // named in the expected message.
    server.setReply(QStringLiteral("/huge.xml"), HttpTestServer::Reply::endless());
    // The redirect must be followed: only the feed at /real.xml can give the expected "up to date"
    // with version 2.
    server.setReply(QStringLiteral("/moved.xml"),
                    HttpTestServer::Reply::redirect(302, server.url(QStringLiteral("/real.xml"))));
    server.setReply(QStringLiteral("/real.xml"), HttpTestServer::Reply::ok(valid));
    // Short limits only where they are the point, so a busy machine cannot fail the others.
    const RequestLimits roomy{10s, 20s, 64 * 1024};
    // 300 ms against a reply that takes 5 seconds, so the timeout comes first with a wide margin.
    const RequestLimits impatient{300ms, 20s, 64 * 1024};
    struct Case {
        QUrl url;
        RequestLimits limits;
        UpdateCheckResult expected;
    };
    const Case cases[] = {
        {server.url(QStringLiteral("/gone.xml")), roomy,
         UpdateCheckResult::failed(QStringLiteral("HTTP 404"))},
        {server.url(QStringLiteral("/error.xml")), roomy,
         UpdateCheckResult::failed(QStringLiteral("HTTP 500"))},
        {server.url(QStringLiteral("/slow.xml")), impatient,
         UpdateCheckResult::failed(QStringLiteral("Zeitüberschreitung bei der Anforderung."))},
        {server.url(QStringLiteral("/huge.xml")), roomy,
         UpdateCheckResult::failed(QStringLiteral("Die Antwort ist größer als 65536 Bytes."))},
        {server.url(QStringLiteral("/moved.xml")), roomy,
         UpdateCheckResult::upToDate(QStringLiteral("2"))},
        {HttpTestServer::refusedUrl(QStringLiteral("/a.xml")), roomy,
         UpdateCheckResult::failed(QStringLiteral("Verbindung verweigert"))},
    };
    // The installed build 2 equals the build in the valid feed, so the redirected request ends as
    // up to date. The other rows fail before any versions are compared.
    for (const Case &c : cases)
        EXPECT_EQ(check(c.url, QStringLiteral("1"), QStringLiteral("2"), c.limits), c.expected)
            << c.url.toString().toStdString();
}

TEST_F(CheckAppcastTest, SendsTheFeedAddressUnchanged)
{
    // The address has an escaped space in the path and an escaped slash in the query. Decoding
    // either, or encoding the percent signs once more, would change what the server receives.
    const QUrl url = server.url(QStringLiteral("/feeds/app%20cast.xml?channel=beta&x=%2F"));
    // The reply is registered under the path without the query, in its escaped form.
    server.setReply(QStringLiteral("/feeds/app%20cast.xml"),
                    HttpTestServer::Reply::ok(feed("<item/>")));
    // An item without versions is enough here. The "?" shows that the feed was fetched and read,
    // and the request itself is checked below.
    EXPECT_EQ(check(url, QStringLiteral("1.0"), std::nullopt),
              UpdateCheckResult::upToDate(QStringLiteral("?")));
    // Exactly one request went out, so the first is the one to compare, and nothing was added to
    // its query.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, "/feeds/app%20cast.xml?channel=beta&x=%2F");
}

} // namespace
} // namespace archvane
