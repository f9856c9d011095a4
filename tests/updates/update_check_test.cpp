/*
 * Sends items through checkForUpdate and looks at both the result and the requests that reach a
 * local server. The fixture points the store endpoint at that server and prepares a store answer
 * and a feed, each newer than the installed app. Its check helper turns the callback into a return
 * value by running the event loop, so a test can compare results directly. The request log then
 * shows which source was asked, or that none was.
 */
#include "updates/update_check.h"

#include "settings/endpoints.h"
#include "support/http_test_server.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "support/test_application.h"

#include <QObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace archvane {
namespace {

using namespace std::chrono_literals;
using test::HttpTestServer;

class CheckForUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        overrideEndpoints(server.url(), std::nullopt);
        // 2.10 is newer than the installed 2.9 only when compared by number; as text it would sort
        // lower.
        server.setReply(QStringLiteral("/lookup"),
                        HttpTestServer::Reply::ok(R"({"results":[{"version":"2.10"}]})"));
        // The build, 131 against 130, makes this an update, although the display version 1.3.1 is
        // lower than the installed 2.9. The verdict must therefore come from the build, while the
        // result shows the display version.
        server.setReply(QStringLiteral("/appcast.xml"),
                        HttpTestServer::Reply::ok(
                            "<rss><channel><item><sparkle:version>131</sparkle:version>"
                            "<sparkle:shortVersionString>1.3.1</sparkle:shortVersionString>"
                            "</item></channel></rss>"));
    }

    // Waits up to 20 seconds for the answer. Without one the expectation fails and notChecked is
    // returned, so the caller's comparison still has a value to work with.
    UpdateCheckResult check(const ScanItem &item)
    {
        std::optional<UpdateCheckResult> result;
        QObject context;
        checkForUpdate(item, &context, [&](UpdateCheckResult r) { result = std::move(r); });
        // The callback must come later through the event loop, even when no request is needed;
        // callers may rely on the call returning first.
        EXPECT_FALSE(result.has_value()) << "answered inside the call";
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 20s));
        return result.value_or(UpdateCheckResult::notChecked());
    }

    // Installed version 2.9 and build 130 are the values the prepared answers are measured
    // against. Leaving out the feed gives an item without any feed URL, which differs from one
    // with an empty URL.
    ScanItem item(UpdateSource source, std::optional<QString> feed = std::nullopt) const
    {
        ScanItem i;
        i.name = QStringLiteral("App");
        i.updateSource = source;
        i.bundleIdentifier = QStringLiteral("com.example.App");
        i.version = QStringLiteral("2.9");
        i.buildNumber = QStringLiteral("130");
        i.sparkleFeedURL = std::move(feed);
        return i;
    }

    HttpTestServer server;
};

TEST_F(CheckForUpdateTest, StoreItemsAskTheStoreLookup)
{
    EXPECT_EQ(check(item(UpdateSource::macAppStore)),
              UpdateCheckResult::updateAvailable(QStringLiteral("2.10")));
    ASSERT_EQ(server.requests().size(), 1);
    // Pins the whole query, so a changed parameter, order or country shows up here.
    EXPECT_EQ(server.requests().first().target, "/lookup?bundleId=com.example.App&country=de");
}

TEST_F(CheckForUpdateTest, SparkleItemsReadTheirFeed)
{
    const QString feed = server.url(QStringLiteral("/appcast.xml")).toString();
    EXPECT_EQ(check(item(UpdateSource::sparkle, feed)),
              UpdateCheckResult::updateAvailable(QStringLiteral("1.3.1")));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, "/appcast.xml");
}

TEST_F(CheckForUpdateTest, NoFeedWithoutNetworkForEverythingElse)
{
    const QString feed = server.url(QStringLiteral("/appcast.xml")).toString();
    // Feeds on other schemes are not read at all: a FIFO would block the reader for good, a
    // local file or a data URL would set the verdict.
    const test::TempDir dir;
    const QString fifo = dir.file(QStringLiteral("fifo"));
    // Without the FIFO the item below would only test a missing file, so the test stops here if it
    // can't be created.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // Build 999 is above the installed 130, so reading this file would give an update instead of
    // noFeed.
    const QString localFeed = dir.write(
        QStringLiteral("appcast.xml"),
        "<rss><channel><item><sparkle:version>999</sparkle:version></item></channel></rss>");
    // The first group has a Sparkle source with a missing, malformed or unsupported feed URL. The
    // last three have a working feed but another source, which shows that the source decides
    // whether the feed is read.
    const ScanItem items[] = {
        item(UpdateSource::sparkle),
        item(UpdateSource::sparkle, QString()),
        item(UpdateSource::sparkle, QStringLiteral("http://exa mple.com/appcast.xml")),
        item(UpdateSource::sparkle, QUrl::fromLocalFile(fifo).toString()),
        item(UpdateSource::sparkle, QStringLiteral("file:///dev/stdin")),
        item(UpdateSource::sparkle, QUrl::fromLocalFile(localFeed).toString()),
        item(UpdateSource::sparkle,
             QStringLiteral("data:text/xml,<rss><channel><item><sparkle:version>999"
                            "</sparkle:version></item></channel></rss>")),
        item(UpdateSource::sparkle, QStringLiteral("ftp://127.0.0.1/appcast.xml")),
        item(UpdateSource::sparkle, QStringLiteral("http:/appcast.xml")),
        item(UpdateSource::developerID, feed),
        item(UpdateSource::unsigned_, feed),
        item(UpdateSource::unknown, feed),
    };
    for (const ScanItem &i : items)
        EXPECT_EQ(check(i), UpdateCheckResult::noFeed())
            << serializedName(i.updateSource).toStdString() << " "
            << i.sparkleFeedURL.value_or(QStringLiteral("(none)")).toStdString();
    // Checked after all items have answered, so it covers the three whose feed the server would
    // have served.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The same item asked twice at once must not share a request or an answer.
TEST_F(CheckForUpdateTest, TwoChecksOfOneItemAreTwoRequests)
{
    const ScanItem store = item(UpdateSource::macAppStore);
    int answers = 0;
    QObject context;
    checkForUpdate(store, &context, [&](const UpdateCheckResult &) { ++answers; });
    checkForUpdate(store, &context, [&](const UpdateCheckResult &) { ++answers; });
    EXPECT_TRUE(test::waitUntil([&] { return answers == 2; }));
    EXPECT_EQ(server.requests().size(), 2);
}

} // namespace
} // namespace archvane
