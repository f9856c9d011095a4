/*
 * Checks the update lookup in the app store from the inside out. First come the two plain
 * functions, storeVersion() for the reply body and storeLookupURL() for the request address, then
 * the whole asynchronous lookup against a local HTTP server. The lookup has four outcomes here: an
 * update, up to date, no feed when there is nothing to ask or no version in the answer, and failed
 * with a reason. The fixture turns the callback into a return value, so the tests read as plain
 * comparisons.
 */
#include "updates/app_store_lookup.h"

#include "support/http_test_server.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "support/test_application.h"

#include <QObject>

#include <gtest/gtest.h>

namespace archvane {
namespace {

using namespace std::chrono_literals;
using test::HttpTestServer;

TEST(StoreVersionTest, ReadsOnlyTheFirstResult)
{
    struct Case {
        const char *body;
        std::optional<QString> expected;
    };
    // A version is found only if the body is an object, "results" is an array made up of objects,
    // and the first of them has a string version. A first result without one is not skipped in
    // favour of the second, the number 3 is not turned into text, and a stray 5 after a good entry
    // spoils the whole array. Everything else gives no value.
    const Case cases[] = {
        {R"({"resultCount":1,"results":[{"version":"2.10","trackName":"App"}]})",
         QStringLiteral("2.10")},
        {R"({"results":[{"version":"1.0"},{"version":"9.0"}]})", QStringLiteral("1.0")},
        {R"({"results":[]})", std::nullopt},
        {R"({"results":[{"trackName":"App"},{"version":"9.0"}]})", std::nullopt},
        {R"({"results":[{"version":3}]})", std::nullopt},
        {R"({"results":[{"version":"1.0"}, 5]})", std::nullopt},
        {R"({"results":{"version":"1.0"}})", std::nullopt},
        {R"({"resultCount":0})", std::nullopt},
        {R"([{"version":"1.0"}])", std::nullopt},
        {R"("1.0")", std::nullopt},
        {"<html>Not Found</html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(storeVersion(QByteArray(c.body)), c.expected) << c.body;
}

TEST(StoreLookupURLTest, EncodesTheIdentifierAsOneValue)
{
    const QUrl endpoint(QStringLiteral("https://store.example/"));
    EXPECT_EQ(storeLookupURL(endpoint, QStringLiteral("com.example.App"))->toString(),
              QStringLiteral("https://store.example/lookup?bundleId=com.example.App&country=de"));
    // Nothing in the identifier can end the value, start another item or cut the query off.
    EXPECT_EQ(storeLookupURL(endpoint, QStringLiteral("com.evil.app&country=us#x"))
                  ->toString(QUrl::FullyEncoded),
              QStringLiteral("https://store.example/lookup?bundleId=com.evil.app%26country%3Dus%23x"
                             "&country=de"));
    // The fully encoded form is compared because the default text form of QUrl may show some
    // escapes decoded. The plus sign has to become %2B, since many servers read a bare plus in a
    // query as a space; é becomes its two UTF-8 bytes, %C3%A9.
    EXPECT_EQ(storeLookupURL(endpoint, QStringLiteral("a+b=c d%é"))->query(QUrl::FullyEncoded),
              QStringLiteral("bundleId=a%2Bb%3Dc%20d%25%C3%A9&country=de"));
    // An invalid endpoint gives an empty result, not a damaged address.
    EXPECT_FALSE(storeLookupURL(QUrl(QStringLiteral("https://[broken")), QStringLiteral("a.b")));
}

class LookupTest : public ::testing::Test {
protected:
    // Starts a lookup and runs the event loop until the callback has stored its result, for at
    // most 20 seconds. After a timeout it returns notChecked, which no test expects, so the
    // comparison fails as well and an empty optional is never read.
    UpdateCheckResult lookup(std::optional<QString> bundleIdentifier,
                             std::optional<QString> version, const QUrl &endpoint,
                             RequestLimits limits = {5s, 20s, 1024 * 1024})
    {
        std::optional<UpdateCheckResult> result;
        QObject context;
        lookupAppStoreVersion(
            bundleIdentifier, version, &context,
            [&](UpdateCheckResult r) { result = std::move(r); }, endpoint, limits);
        // The answer must come from the event loop even when there is nothing to ask, so callers
        // can finish their own setup after the call.
        EXPECT_FALSE(result.has_value()) << "answered inside the call";
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 20s));
        return result.value_or(UpdateCheckResult::notChecked());
    }

    // Serves one reply at /lookup and asks for it, replacing the reply of the previous call. A
    // null pointer for installed stands for a copy whose version is unknown.
    UpdateCheckResult answer(const HttpTestServer::Reply &reply, const char *installed)
    {
        server.setReply(QStringLiteral("/lookup"), reply);
        return lookup(QStringLiteral("com.example.App"),
                      installed ? std::optional(QString::fromUtf8(installed)) : std::nullopt,
                      server.url());
    }

    // GoogleTest builds a new fixture for each test, so the list of requests starts empty.
    HttpTestServer server;
};

TEST_F(LookupTest, AsksTheGermanStoreWithTheEncodedIdentifier)
{
    // The endpoint has a path of its own, and "lookup" is added to it: /store becomes
    // /store/lookup.
    server.setReply(QStringLiteral("/store/lookup"),
                    HttpTestServer::Reply::ok(R"({"results":[{"version":"1.0"}]})"));
    EXPECT_EQ(lookup(QStringLiteral("com.example.App-Pro_2&country=us"), QStringLiteral("1.0"),
                     server.url(QStringLiteral("/store"))),
              UpdateCheckResult::upToDate(QStringLiteral("1.0")));
    ASSERT_EQ(server.requests().size(), 1);
    const HttpTestServer::Request request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target,
              "/store/lookup?bundleId=com.example.App-Pro_2%26country%3Dus&country=de");
}

TEST_F(LookupTest, ComparesTheStoreVersionWithTheInstalledOne)
{
    auto store = [](const char *version) {
        return HttpTestServer::Reply::ok(QByteArray(R"({"resultCount":1,"results":[{"version":")") +
                                         version + R"("}]})");
    };
    struct Case {
        HttpTestServer::Reply reply;
        const char *installed;
        UpdateCheckResult expected;
    };
    // Versions are compared number by number: 2.10 is newer than 2.9 because 10 is greater than 9,
    // 1.0.0 equals 1.0, and 3.0.5 is older than 3.1. The result carries the store's version, not
    // the installed one. An unknown installed version is a failure only if the store named a
    // version; with empty results the outcome stays noFeed.
    const Case cases[] = {
        {store("2.10"), "2.9", UpdateCheckResult::updateAvailable(QStringLiteral("2.10"))},
        {store("1.0.0"), "1.0", UpdateCheckResult::upToDate(QStringLiteral("1.0.0"))},
        {store("3.0.5"), "3.1", UpdateCheckResult::upToDate(QStringLiteral("3.0.5"))},
        {store("4.0"), nullptr,
         UpdateCheckResult::failed(QStringLiteral("Installierte Version unbekannt"))},
        {HttpTestServer::Reply::ok(R"({"resultCount":0,"results":[]})"), "1.0",
         UpdateCheckResult::noFeed()},
        {HttpTestServer::Reply::ok(R"({"results":[{"trackName":"A"},{"version":"2.0"}]})"), "1.0",
         UpdateCheckResult::noFeed()},
        // An error status is a failure, whatever its body says; a 200 that is no JSON is noFeed.
        {HttpTestServer::Reply::withStatus(404, "<html>Not Found</html>"), "1.0",
         UpdateCheckResult::failed(QStringLiteral("HTTP 404"))},
        {HttpTestServer::Reply::withStatus(503, "Service Unavailable"), "1.0",
         UpdateCheckResult::failed(QStringLiteral("HTTP 503"))},
        {HttpTestServer::Reply::withStatus(500, R"({"results":[{"version":"1.1"}]})"), "1.0",
         UpdateCheckResult::failed(QStringLiteral("HTTP 500"))},
        {HttpTestServer::Reply::ok("<html>Wartung</html>"), "1.0", UpdateCheckResult::noFeed()},
        {HttpTestServer::Reply::ok(R"({"results":[]})"), nullptr, UpdateCheckResult::noFeed()},
    };
    // The installed version may be null here; GoogleTest prints a null pointer as "(null)".
    for (const Case &c : cases)
        EXPECT_EQ(answer(c.reply, c.installed), c.expected) << c.installed;
}

TEST_F(LookupTest, NoFeedWithoutAnIdentifierOrAValidAddress)
{
    EXPECT_EQ(lookup(std::nullopt, QStringLiteral("1.0"), server.url()),
              UpdateCheckResult::noFeed());
    EXPECT_EQ(lookup(QStringLiteral("com.example.App"), QStringLiteral("1.0"),
                     QUrl(QStringLiteral("http://[broken"))),
              UpdateCheckResult::noFeed());
    // The lookup without an identifier must end before any request is sent.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LookupTest, AnEndpointOnAnotherSchemeIsNotAsked)
{
    const test::TempDir dir;
    // The file holds a valid answer with a newer version. If the file address were read, the
    // result would be an update to 9.0, so noFeed shows that it was not.
    dir.write(QStringLiteral("lookup"), R"({"results":[{"version":"9.0"}]})");
    EXPECT_EQ(lookup(QStringLiteral("com.example.App"), QStringLiteral("1.0"),
                     QUrl::fromLocalFile(dir.path())),
              UpdateCheckResult::noFeed());
}

TEST_F(LookupTest, TransportFailuresAreFailedWithTheReason)
{
    // The reply takes 5 seconds and the first limit is 300 ms, so the request ends by timeout long
    // before the 20 seconds of the second.
    server.setReply(QStringLiteral("/lookup"), HttpTestServer::Reply::slow(5s, "{}"));
    EXPECT_EQ(
        lookup(QStringLiteral("a.b"), QStringLiteral("1.0"), server.url(), {300ms, 20s, 1024}),
        UpdateCheckResult::failed(QStringLiteral("Zeitüberschreitung bei der Anforderung.")));
    EXPECT_EQ(lookup(QStringLiteral("a.b"), QStringLiteral("1.0"), HttpTestServer::refusedUrl()),
              UpdateCheckResult::failed(QStringLiteral("Verbindung verweigert")));
    // The body is valid JSON with the installed version, and would count as up to date. Its 2048
    // filler bytes exceed the limit of 1024, so size alone makes it fail.
    server.setReply(QStringLiteral("/lookup"),
                    HttpTestServer::Reply::ok(R"({"results":[{"version":"1.0","notes":")" +
                                              QByteArray(2048, 'n') + "\"}]}"));
    EXPECT_EQ(lookup(QStringLiteral("a.b"), QStringLiteral("1.0"), server.url(), {5s, 20s, 1024}),
              UpdateCheckResult::failed(QStringLiteral("Die Antwort ist größer als 1024 Bytes.")));
}

} // namespace
} // namespace archvane
