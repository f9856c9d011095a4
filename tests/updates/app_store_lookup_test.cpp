#include "updates/app_store_lookup.h"

#include "support/http_test_server.h"
#include "support/qt_app.h"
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

TEST(StoreLookupURLTest, KeepsTheIdentifierAsStored)
{
    const QUrl endpoint(QStringLiteral("https://store.example/"));
    EXPECT_EQ(storeLookupURL(endpoint, QStringLiteral("com.example.App"))->toString(),
              QStringLiteral("https://store.example/lookup?bundleId=com.example.App&country=de"));
    // An ampersand is not encoded: it starts another query item, as written.
    EXPECT_EQ(storeLookupURL(endpoint, QStringLiteral("a&b"))->query(QUrl::FullyEncoded),
              QStringLiteral("bundleId=a&b&country=de"));
    EXPECT_FALSE(storeLookupURL(endpoint, QStringLiteral("has space")));
}

class LookupTest : public ::testing::Test {
protected:
    UpdateCheckResult lookup(std::optional<QString> bundleIdentifier,
                             std::optional<QString> version, const QUrl &endpoint,
                             RequestLimits limits = {5s, 1024 * 1024})
    {
        std::optional<UpdateCheckResult> result;
        QObject context;
        lookupAppStoreVersion(
            bundleIdentifier, version, &context,
            [&](UpdateCheckResult r) { result = std::move(r); }, endpoint, limits);
        EXPECT_FALSE(result.has_value()) << "answered inside the call";
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 20s));
        return result.value_or(UpdateCheckResult::notChecked());
    }

    UpdateCheckResult answer(const HttpTestServer::Reply &reply, const char *installed)
    {
        server.setReply(QStringLiteral("/lookup"), reply);
        return lookup(QStringLiteral("com.example.App"),
                      installed ? std::optional(QString::fromUtf8(installed)) : std::nullopt,
                      server.url());
    }

    HttpTestServer server;
};

TEST_F(LookupTest, AsksTheGermanStoreWithTheIdentifierAsStored)
{
    server.setReply(QStringLiteral("/store/lookup"),
                    HttpTestServer::Reply::ok(R"({"results":[{"version":"1.0"}]})"));
    EXPECT_EQ(lookup(QStringLiteral("com.example.App-Pro_2"), QStringLiteral("1.0"),
                     server.url(QStringLiteral("/store"))),
              UpdateCheckResult::upToDate(QStringLiteral("1.0")));
    ASSERT_EQ(server.requests().size(), 1);
    const HttpTestServer::Request request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/store/lookup?bundleId=com.example.App-Pro_2&country=de");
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
    const Case cases[] = {
        {store("2.10"), "2.9", UpdateCheckResult::updateAvailable(QStringLiteral("2.10"))},
        {store("1.0.0"), "1.0", UpdateCheckResult::upToDate(QStringLiteral("1.0.0"))},
        {store("3.0.5"), "3.1", UpdateCheckResult::upToDate(QStringLiteral("3.0.5"))},
        {store("4.0"), nullptr, UpdateCheckResult::upToDate(QStringLiteral("4.0"))},
        {HttpTestServer::Reply::ok(R"({"resultCount":0,"results":[]})"), "1.0",
         UpdateCheckResult::noFeed()},
        {HttpTestServer::Reply::ok(R"({"results":[{"trackName":"A"},{"version":"2.0"}]})"), "1.0",
         UpdateCheckResult::noFeed()},
        // The status is not looked at: an error page is no usable answer, a JSON one is.
        {HttpTestServer::Reply::withStatus(404, "<html>Not Found</html>"), "1.0",
         UpdateCheckResult::noFeed()},
        {HttpTestServer::Reply::withStatus(503, "Service Unavailable"), "1.0",
         UpdateCheckResult::noFeed()},
        {HttpTestServer::Reply::withStatus(500, R"({"results":[{"version":"1.1"}]})"), "1.0",
         UpdateCheckResult::updateAvailable(QStringLiteral("1.1"))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(answer(c.reply, c.installed), c.expected) << c.installed;
}

TEST_F(LookupTest, NoFeedWithoutAnIdentifierOrAValidAddress)
{
    EXPECT_EQ(lookup(std::nullopt, QStringLiteral("1.0"), server.url()),
              UpdateCheckResult::noFeed());
    EXPECT_EQ(lookup(QStringLiteral("com.example app"), QStringLiteral("1.0"), server.url()),
              UpdateCheckResult::noFeed());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LookupTest, TransportFailuresAreFailedWithTheReason)
{
    server.setReply(QStringLiteral("/lookup"), HttpTestServer::Reply::slow(5s, "{}"));
    EXPECT_EQ(lookup(QStringLiteral("a.b"), QStringLiteral("1.0"), server.url(), {300ms, 1024}),
              UpdateCheckResult::failed(QStringLiteral("Zeitüberschreitung bei der Anforderung.")));
    EXPECT_EQ(lookup(QStringLiteral("a.b"), QStringLiteral("1.0"), HttpTestServer::refusedUrl()),
              UpdateCheckResult::failed(QStringLiteral("Connection refused")));
    server.setReply(QStringLiteral("/lookup"),
                    HttpTestServer::Reply::ok(R"({"results":[{"version":"1.0","notes":")" +
                                              QByteArray(2048, 'n') + "\"}]}"));
    EXPECT_EQ(lookup(QStringLiteral("a.b"), QStringLiteral("1.0"), server.url(), {5s, 1024}),
              UpdateCheckResult::failed(QStringLiteral("Die Antwort ist größer als 1024 Bytes.")));
}

} // namespace
} // namespace archvane
