#pragma once

#include <chrono>
#include <functional>

namespace archvane::test {

// Makes sure an application object exists for tests that need an event loop (timers,
// network, queued calls). An existing one (a test's own QApplication) is kept.
void ensureCoreApplication();

// Runs the event loop until the condition holds or the limit has passed; returns the
// condition's last value, so a test can assert on it.
bool waitUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs the event loop for the given time (to see that something does NOT happen).
void processEventsFor(std::chrono::milliseconds duration);

} // namespace archvane::test
