/*
 * Runs the update check queue against a local store endpoint that answers slowly, and watches it
 * from both ends: the callbacks show what each check was told, the server counts the requests and
 * how many were pending together. The endpoint must be overridden before the first check is
 * queued.
 */
#include "updates/update_check_queue.h"

#include "settings/endpoints.h"
#include "support/http_test_server.h"
#include "support/qt_app.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

using namespace std::chrono_literals;
using test::HttpTestServer;

// The versions cycle through 1.0, 1.1 and 1.2, which are older than, equal to and newer than the
// 1.1 the store announces.
ScanItem storeItem(int number)
{
    ScanItem item;
    item.name = QStringLiteral("App %1").arg(number);
    item.updateSource = UpdateSource::macAppStore;
    item.bundleIdentifier = QStringLiteral("com.example.app%1").arg(number);
    item.version = QStringLiteral("1.%1").arg(number % 3);
    return item;
}

// Twenty checks against a slow store: never more than eight requests unanswered at once
// (eight while others wait), and every check gets the result it would get alone.
TEST(UpdateCheckQueueTest, RunsAtMostEightAtATimeWithTheSameResults)
{
    HttpTestServer server;
    overrideEndpoints(server.url(), std::nullopt);
    server.setReply(QStringLiteral("/lookup"),
                    HttpTestServer::Reply::slow(150ms, R"({"results":[{"version":"1.1"}]})"));
    constexpr int kChecks = 20;
    std::vector<std::optional<UpdateCheckResult>> results(kChecks);
    {
        UpdateCheckQueue queue;
        for (int i = 0; i < kChecks; ++i)
            queue.check(storeItem(i), [&, i](UpdateCheckResult r) { results[i] = std::move(r); });
        ASSERT_TRUE(test::waitUntil(
            [&] { return std::all_of(results.begin(), results.end(), [](auto &r) { return r; }); },
            30s));
    }
    for (int i = 0; i < kChecks; ++i) {
        // Item 2 has 1.2 installed, which is newer than the store's 1.1, and still counts as up to
        // date with the store's version in the result.
        const UpdateCheckResult expected =
            i % 3 == 0 ? UpdateCheckResult::updateAvailable(QStringLiteral("1.1"))
                       : UpdateCheckResult::upToDate(QStringLiteral("1.1"));
        EXPECT_EQ(*results[i], expected) << i;
    }
    EXPECT_EQ(server.requests().size(), kChecks);
    // Equality also proves that the queue reaches its limit; a queue running one check at a time
    // would fail here.
    EXPECT_EQ(server.maxPendingRequests(), kMaxRunningUpdateChecks);
}

// Checks still waiting when the queue goes away never answer.
TEST(UpdateCheckQueueTest, NoAnswerOnceTheQueueIsGone)
{
    HttpTestServer server;
    overrideEndpoints(server.url(), std::nullopt);
    server.setReply(QStringLiteral("/lookup"),
                    HttpTestServer::Reply::slow(100ms, R"({"results":[{"version":"1.1"}]})"));
    int answers = 0;
    {
        // With a limit of one, the first check runs while the other two wait.
        UpdateCheckQueue queue(1);
        for (int i = 0; i < 3; ++i)
            queue.check(storeItem(i), [&](const UpdateCheckResult &) { ++answers; });
        EXPECT_TRUE(test::waitUntil([&] { return !server.requests().isEmpty(); }));
    }
    // Longer than three replies of 100 ms in a row, so a late answer or a further request would
    // show in the counts below.
    test::processEventsFor(400ms);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
} // namespace archvane
