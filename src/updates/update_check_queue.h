#pragma once

#include "model/scan_item.h"
#include "model/update_check_result.h"

#include <QObject>

#include <deque>
#include <functional>

namespace archvane {

// Enough to keep a slow server from holding up the rest, few enough that the answers held
// at once (each up to its body bound) stay small.
inline constexpr int kMaxRunningUpdateChecks = 8;

// Runs update checks (checkForUpdate) at most a fixed number at a time; the others wait in
// the order they were asked for and get the same results as if all had started at once.
// Used from one thread, where done runs; no done runs once the queue is gone.
class UpdateCheckQueue {
public:
    explicit UpdateCheckQueue(int limit = kMaxRunningUpdateChecks);
    UpdateCheckQueue(const UpdateCheckQueue &) = delete;
    UpdateCheckQueue &operator=(const UpdateCheckQueue &) = delete;

    // Works on its own copy of the item; done runs later, never inside this call.
    void check(const ScanItem &item, std::function<void(UpdateCheckResult)> done);

private:
    struct Waiting {
        ScanItem item;
        std::function<void(UpdateCheckResult)> done;
    };
    void startWaiting();

    QObject m_context; // where the checks answer: destroyed last, so none answers afterwards
    const int m_limit;
    int m_running = 0;
    std::deque<Waiting> m_waiting;
};

} // namespace archvane
