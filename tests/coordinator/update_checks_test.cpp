/*
 * Drives update checks over a result list and reads the outcome back from the list's own items. A
 * check first marks its item as checking; later, while the test waits, the reply of the local HTTP
 * server turns that mark into a result. The fixture redirects the lookup address and sets quick
 * default replies before a test body runs, and tests that need a request to stay open put a slow
 * reply in their place. The checks object works on the list it is given, so the list is created
 * first and outlives it.
 */
#include "coordinator/update_checks.h"

#include "coordinator/result_list.h"
#include "coordinator_fixture.h"
#include "settings/endpoints.h"
#include "support/http_test_server.h"

namespace archvane::test {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The feed offers build 131 under the display version 1.3.1. The items below have build 130 but
// version 2.9, so an update is found only when 131 is compared with 130; 1.3.1 against 2.9 would
// give none. The result then carries the display version, not the build number.
const QByteArray kAppcast = "<rss><channel><item><sparkle:version>131</sparkle:version>"
                            "<sparkle:shortVersionString>1.3.1</sparkle:shortVersionString>"
                            "</item></channel></rss>";

// Update checks of a result list against a store lookup and an appcast on 127.0.0.1.
class UpdateChecksTest : public CoordinatorTest {
protected:
    UpdateChecksTest()
    {
        overrideEndpoints(server.url(), std::nullopt);
        // 2.10 is newer than the items' 2.9 only when the parts are compared as numbers, 10
        // against 9. Compared as text, "2.10" would sort before "2.9" and no update would be
        // found.
        server.setReply(u"/lookup"_s,
                        HttpTestServer::Reply::ok(R"({"results":[{"version":"2.10"}]})"));
        server.setReply(u"/appcast.xml"_s, HttpTestServer::Reply::ok(kAppcast));
    }

    ScanItem item(const QString &name, UpdateSource source,
                  std::optional<QString> feed = std::nullopt) const
    {
        // The bundle identifier is built from the name: "Store" becomes com.example.Store, which
        // the lookup request is expected to carry.
        ScanItem i = makeItem(name, CompatibilityStatus::native, ItemKind::application,
                              u"com.example."_s + name);
        i.updateSource = source;
        i.version = u"2.9"_s;
        i.buildNumber = u"130"_s;
        i.sparkleFeedURL = std::move(feed);
        return i;
    }

    // Takes the first item with this name, so names within a list have to differ. A missing item
    // gives a failure: that ends a wait for "no longer checking" at once, but does not match the
    // result expected afterwards.
    static UpdateCheckResult resultOf(const ResultList &list, const QString &name)
    {
        for (const ScanItem &i : list.items()) {
            if (i.name == name)
                return i.updateResult;
        }
        return UpdateCheckResult::failed(u"no such item"_s);
    }

    // As a member it already runs when the constructor body asks for its address, and it outlives
    // the lists and checks that are local to a test.
    HttpTestServer server;
};

TEST_F(UpdateChecksTest, oneItemIsCheckingUntilItsResultArrives)
{
    ResultList list;
    UpdateChecks checks(list);
    list.setItems(
        {item(u"Store"_s, UpdateSource::macAppStore), item(u"Other"_s, UpdateSource::developerID)});
    // A hidden item still gets its result; filters and selection stay as they are.
    list.setSearchText(u"other"_s);
    list.setSelection(list.items()[1].id);
    // Created after the setup, so that it counts only what the check causes: one signal for the
    // mark and one for the result.
    EmissionCounter changes(list, &ResultList::itemsUpdated);

    checks.checkUpdate(list.items()[0].id);
    // Read without waiting, so the mark has to be in place when checkUpdate returns.
    EXPECT_EQ(resultOf(list, u"Store"_s), UpdateCheckResult::checking());
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(
        waitUntil([&] { return resultOf(list, u"Store"_s) != UpdateCheckResult::checking(); }));
    EXPECT_EQ(resultOf(list, u"Store"_s), UpdateCheckResult::updateAvailable(u"2.10"_s));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(resultOf(list, u"Other"_s), UpdateCheckResult::notChecked());
    EXPECT_EQ(list.selection(), list.items()[1].id);
    EXPECT_EQ(list.searchText(), u"other");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/lookup?bundleId=com.example.Store&country=de");
}

TEST_F(UpdateChecksTest, twoQuickRequestsAreTwoChecks)
{
    ResultList list;
    UpdateChecks checks(list);
    list.setItems({item(u"Store"_s, UpdateSource::macAppStore)});
    const QUuid id = list.items()[0].id;
    checks.checkUpdate(id);
    checks.checkUpdate(id);
    // Both arrivals are awaited first. The first reply alone could end the checking state, and the
    // test would then finish without having seen the second request.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }));
    ASSERT_TRUE(
        waitUntil([&] { return resultOf(list, u"Store"_s) != UpdateCheckResult::checking(); }));
    EXPECT_EQ(resultOf(list, u"Store"_s), UpdateCheckResult::updateAvailable(u"2.10"_s));
}

TEST_F(UpdateChecksTest, allStoreAndSparkleItemsAreCheckedAtOnce)
{
    ResultList list;
    UpdateChecks checks(list);
    list.setItems(
        {item(u"Store"_s, UpdateSource::macAppStore),
         item(u"Sparkle"_s, UpdateSource::sparkle, server.url(u"/appcast.xml"_s).toString()),
         item(u"NoFeed"_s, UpdateSource::sparkle), item(u"Developer"_s, UpdateSource::developerID),
         item(u"Unsigned"_s, UpdateSource::unsigned_)});

    checks.checkAllUpdates();
    // NoFeed is marked like the other two, although its outcome is settled without a request.
    for (const QString &name : {u"Store"_s, u"Sparkle"_s, u"NoFeed"_s})
        EXPECT_EQ(resultOf(list, name), UpdateCheckResult::checking()) << name.toStdString();
    ASSERT_TRUE(waitUntil([&] {
        return std::none_of(list.items().begin(), list.items().end(), [](const ScanItem &i) {
            return i.updateResult == UpdateCheckResult::checking();
        });
    }));
    EXPECT_EQ(resultOf(list, u"Store"_s), UpdateCheckResult::updateAvailable(u"2.10"_s));
    EXPECT_EQ(resultOf(list, u"Sparkle"_s), UpdateCheckResult::updateAvailable(u"1.3.1"_s));
    EXPECT_EQ(resultOf(list, u"NoFeed"_s), UpdateCheckResult::noFeed());
    EXPECT_EQ(resultOf(list, u"Developer"_s), UpdateCheckResult::notChecked());
    EXPECT_EQ(resultOf(list, u"Unsigned"_s), UpdateCheckResult::notChecked());
    EXPECT_EQ(server.requests().size(), 2); // the item without a feed needs no network
}

// "Updates prüfen" with many items: every one shows checking at once and gets its result,
// but never more than eight requests are open at the same time.
TEST_F(UpdateChecksTest, allItemsAreCheckedEightAtATime)
{
    // Replaces the fixture's reply. The delay makes requests overlap: 20 items at eight a time
    // need at least three rounds (8, 8, 4), so some 450 ms.
    server.setReply(u"/lookup"_s,
                    HttpTestServer::Reply::slow(150ms, R"({"results":[{"version":"2.10"}]})"));
    ResultList list;
    UpdateChecks checks(list);
    QList<ScanItem> items;
    for (int i = 0; i < 20; ++i)
        items << item(u"Store%1"_s.arg(i), UpdateSource::macAppStore);
    list.setItems(items);
    EmissionCounter writes(list, &ResultList::itemsUpdated);

    checks.checkAllUpdates();
    EXPECT_EQ(writes.count(), 1); // all marks at once
    // Items still waiting for a free slot count as checking too, not just the eight with an open
    // request.
    EXPECT_EQ(list.checkingCount(), 20);
    EXPECT_TRUE(std::all_of(list.items().begin(), list.items().end(), [](const ScanItem &i) {
        return i.updateResult == UpdateCheckResult::checking();
    }));
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::none_of(list.items().begin(), list.items().end(), [](const ScanItem &i) {
                return i.updateResult == UpdateCheckResult::checking();
            });
        },
        30s));
    for (const ScanItem &i : list.items())
        EXPECT_EQ(i.updateResult, UpdateCheckResult::updateAvailable(u"2.10"_s))
            << i.name.toStdString();
    EXPECT_EQ(server.requests().size(), 20);
    // Equality checks both sides: the limit is kept, and it is also reached rather than the
    // requests running one by one.
    EXPECT_EQ(server.maxPendingRequests(), 8);
    EXPECT_EQ(list.checkingCount(), 0);
}

TEST_F(UpdateChecksTest, nothingToCheckChangesNothing)
{
    ResultList list;
    UpdateChecks checks(list);
    list.setItems({item(u"Developer"_s, UpdateSource::developerID)});
    EmissionCounter changes(list, &ResultList::itemsUpdated);
    checks.checkAllUpdates();
    checks.checkUpdate(QUuid::createUuid()); // not in the list
    // Gives a delayed signal or request time to show up before the counts are read.
    processEventsFor(100ms);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdateChecksTest, aResultForAReplacedListIsDropped)
{
    server.setReply(u"/lookup"_s,
                    HttpTestServer::Reply::slow(300ms, R"({"results":[{"version":"2.10"}]})"));
    ResultList list;
    UpdateChecks checks(list);
    list.setItems({item(u"Store"_s, UpdateSource::macAppStore)});
    checks.checkUpdate(list.items()[0].id);
    // The list is replaced only once the request is at the server, so the reply is certain to
    // belong to the old item.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    // A new scan result: the same software under a new id.
    list.setItems({item(u"Store"_s, UpdateSource::macAppStore)});
    EmissionCounter changes(list, &ResultList::itemsUpdated);
    // 800 ms outlasts the reply's 300 ms delay, so a late result would be written, and counted,
    // within this time.
    processEventsFor(800ms);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(resultOf(list, u"Store"_s), UpdateCheckResult::notChecked());
}

TEST_F(UpdateChecksTest, aResultAfterTheChecksAreGoneIsDropped)
{
    server.setReply(u"/lookup"_s,
                    HttpTestServer::Reply::slow(300ms, R"({"results":[{"version":"2.10"}]})"));
    ResultList list;
    auto checks = std::make_unique<UpdateChecks>(list);
    list.setItems({item(u"Store"_s, UpdateSource::macAppStore)});
    checks->checkUpdate(list.items()[0].id);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    // Destroys the checks while their request is open; the list stays alive and could still be
    // written to.
    checks.reset();
    EmissionCounter changes(list, &ResultList::itemsUpdated);
    processEventsFor(800ms);
    EXPECT_EQ(changes.count(), 0);
    // The mark set by checkUpdate stays, as nothing is left to replace it.
    EXPECT_EQ(resultOf(list, u"Store"_s), UpdateCheckResult::checking());
}

} // namespace
} // namespace archvane::test
