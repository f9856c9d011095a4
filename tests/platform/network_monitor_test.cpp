/*
 * Checks how NetworkMonitor turns the reports of a ReachabilitySource into an online state and
 * change signals. The fixture drives the monitor through HandSource, a later test uses a polling
 * InterfaceReachability over a flag, and the last one takes the platform's own answer. Reports
 * reach the monitor through the event loop, so the tests use waitUntil for a change they expect
 * and processEventsFor to give an unwanted one time to appear. Signal values are gathered by
 * record and compared as whole lists, which also catches repeats.
 */
#include "platform/network_monitor.h"

#include "platform/interface_reachability.h"
#include "platform/system_reachability.h"
#include "support/qt_app.h"
#include "support/test_application.h"

#include <gtest/gtest.h>

#include <atomic>

namespace archvane {
namespace {

using namespace std::chrono_literals;

// Every value a signal carried, in order.
template <typename Sender, typename Signal>
std::shared_ptr<QList<bool>> record(Sender *sender, Signal signal)
{
    // The connected lambda shares ownership of the list, so the values can still be read after the
    // sender is destroyed, as AReportOnItsWayFindsNoReleasedMonitor does.
    auto values = std::make_shared<QList<bool>>();
    QObject::connect(sender, signal, [values](bool value) { values->append(value); });
    return values;
}

// A source the test drives by hand; it reports synchronously, as a platform may.
class HandSource : public ReachabilitySource {
public:
    void start() override
    {
        ++starts;
        // The signal goes out before start returns, while the monitor is still inside its own
        // start. OfflineUntilTheFirstReportArrives relies on this to show that the state does not
        // change within that call.
        Q_EMIT reported(onStart);
    }
    void stop() override { ++stops; }
    void report(bool online) { Q_EMIT reported(online); }

    bool onStart = true;
    int starts = 0;
    int stops = 0;
};

class NetworkMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testApplication();
        auto owned = std::make_unique<HandSource>();
        // The raw pointer is taken before ownership moves into the monitor. It is valid only as
        // long as the monitor lives and must not be used after monitor.reset().
        source = owned.get();
        monitor = std::make_unique<NetworkMonitor>(std::move(owned));
    }

    HandSource *source = nullptr;
    std::unique_ptr<NetworkMonitor> monitor;
};

TEST_F(NetworkMonitorTest, OfflineUntilTheFirstReportArrives)
{
    EXPECT_FALSE(monitor->isOnline());
    EXPECT_FALSE(monitor->isStarted());
    monitor->start();
    EXPECT_TRUE(monitor->isStarted());
    EXPECT_FALSE(monitor->isOnline()); // the report is a task of its own
    EXPECT_TRUE(test::waitUntil([&] { return monitor->isOnline(); }));
}

TEST_F(NetworkMonitorTest, StartingTwiceStartsTheSourceOnce)
{
    const auto started = record(monitor.get(), &NetworkMonitor::startedChanged);
    monitor->start();
    monitor->start();
    EXPECT_EQ(source->starts, 1);
    monitor->stop();
    EXPECT_FALSE(monitor->isStarted());
    EXPECT_EQ(source->stops, 1);
    monitor->start();
    EXPECT_EQ(source->starts, 2);
    // The second start adds no entry; the three values come from the first start, the stop and the
    // restart.
    EXPECT_EQ(*started, (QList<bool>{true, false, true}));
}

TEST_F(NetworkMonitorTest, ObserversSeeEachChangeOnce)
{
    const auto changes = record(monitor.get(), &NetworkMonitor::onlineChanged);
    monitor->start();
    // With the true sent by start, seven reports arrive: true, true, true, false, false, false,
    // true. The monitor begins offline, so the first true counts as a change and the list becomes
    // {true, false, true}.
    for (bool online : {true, true, false, false, false, true})
        source->report(online);
    EXPECT_TRUE(test::waitUntil([&] { return changes->size() >= 3; }));
    // The wait above ends at the third change; this extra time would reveal a fourth.
    test::processEventsFor(50ms);
    EXPECT_EQ(*changes, (QList<bool>{true, false, true}));
}

TEST_F(NetworkMonitorTest, StopKeepsTheLastValue)
{
    monitor->start();
    ASSERT_TRUE(test::waitUntil([&] { return monitor->isOnline(); }));
    monitor->stop();
    EXPECT_TRUE(monitor->isOnline());
}

TEST_F(NetworkMonitorTest, AReportOnItsWayFindsNoReleasedMonitor)
{
    const auto changes = record(monitor.get(), &NetworkMonitor::onlineChanged);
    monitor->start(); // its report is queued
    // Two reports are now under way, true from start and false from here, and neither may be
    // delivered once the monitor is gone.
    source->report(false);
    monitor.reset(); // destroys the source with it
    test::processEventsFor(50ms);
    EXPECT_TRUE(changes->isEmpty()); // and AddressSanitizer sees no access after release
}

TEST(InterfaceUsabilityTest, NeedsAnUpNonLoopbackInterfaceWithAnAddress)
{
    // The three flags of an entry are, in order, up, loopback and has an address. In the last
    // check two unusable entries come first and must not hide the usable third, {true, false,
    // true}.
    EXPECT_FALSE(anyUsableInterface({}));
    EXPECT_FALSE(anyUsableInterface({{true, true, true}}));   // loopback only
    EXPECT_FALSE(anyUsableInterface({{false, false, true}})); // down
    EXPECT_FALSE(anyUsableInterface({{true, false, false}})); // no address
    EXPECT_TRUE(
        anyUsableInterface({{true, true, true}, {false, false, true}, {true, false, true}}));
}

TEST(InterfaceReachabilityTest, ReportsTheFirstAnswerAndThenEachChange)
{
    test::testApplication();
    // Atomic, so the probe may read it from another thread than the one that sets it. It is
    // declared before the monitor and therefore destroyed after it, since the probe holds a
    // reference to it.
    std::atomic<bool> up{false};
    auto owned = std::make_unique<InterfaceReachability>([&] { return up.load(); }, 5ms);
    InterfaceReachability *source = owned.get();
    const auto reports = record(source, &ReachabilitySource::reported);
    NetworkMonitor monitor(std::move(owned));
    const auto changes = record(&monitor, &NetworkMonitor::onlineChanged);

    monitor.start();
    ASSERT_TRUE(test::waitUntil([&] { return reports->size() == 1; }));
    EXPECT_FALSE(reports->first());
    test::processEventsFor(50ms); // many polls, no change, no report
    EXPECT_EQ(reports->size(), 1);

    up = true; // the network comes
    ASSERT_TRUE(test::waitUntil([&] { return monitor.isOnline(); }));
    up = false; // and goes
    ASSERT_TRUE(test::waitUntil([&] { return !monitor.isOnline(); }));
    up = true;
    ASSERT_TRUE(test::waitUntil([&] { return monitor.isOnline(); }));
    // The source reports its first false, but the monitor is already offline and signals nothing
    // for it, so reports has one entry more than changes.
    EXPECT_EQ(*reports, (QList<bool>{false, true, false, true}));
    EXPECT_EQ(*changes, (QList<bool>{true, false, true}));

    // After stop no more polling reports; a new start reports the answer afresh.
    monitor.stop();
    up = false;
    test::processEventsFor(50ms);
    EXPECT_EQ(reports->size(), 4);
    EXPECT_TRUE(monitor.isOnline());
    monitor.start();
    EXPECT_TRUE(test::waitUntil([&] { return !monitor.isOnline(); }));
}

TEST(NetworkMonitorPlatformTest, FollowsThePlatformAnswer)
{
    test::testApplication();
    std::unique_ptr<SystemReachability> system = SystemReachability::create();
    // Without a system source the expected answer comes from the interface check.
    // QNetworkInformation::instance() is null until a backend is loaded, so it is asked only when
    // create has returned an object.
    const bool expected =
        system ? SystemReachability::isUsable(QNetworkInformation::instance()->reachability())
               : machineHasUsableInterface();
    NetworkMonitor monitor;
    monitor.start();
    // Offline is also the state before a report arrives, so there is no change to wait for; the
    // fixed time lets a mistaken online report show itself.
    if (expected)
        EXPECT_TRUE(test::waitUntil([&] { return monitor.isOnline(); }));
    else
        test::processEventsFor(200ms);
    EXPECT_EQ(monitor.isOnline(), expected);
    monitor.stop();
}

} // namespace
} // namespace archvane
