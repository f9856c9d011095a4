#pragma once

#include <chrono>
#include <functional>

namespace archvane::test {

// Runs the event loop (of test::testApplication()) until the condition holds or the limit has
// passed; returns the condition's last value, so a test can assert on it.
bool waitUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs the event loop for the given time (to see that something does NOT happen).
void processEventsFor(std::chrono::milliseconds duration);

} // namespace archvane::test
