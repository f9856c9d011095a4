/*
 * Starts waiting checks from the front while slots are free; each answer frees its slot and
 * refills it before its own done is called.
 */
#include "updates/update_check_queue.h"

#include "updates/update_check.h"

namespace archvane {

UpdateCheckQueue::UpdateCheckQueue(int limit) : m_limit(limit) {}

void UpdateCheckQueue::check(const ScanItem &item, std::function<void(UpdateCheckResult)> done)
{
    m_waiting.push_back({item, std::move(done)});
    startWaiting();
}

void UpdateCheckQueue::startWaiting()
{
    // Checks never answer inside checkForUpdate, so m_running only grows during this loop and it
    // ends at the limit or with an empty queue.
    while (m_running < m_limit && !m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_running;
        checkForUpdate(next.item, &m_context,
                       [this, done = std::move(next.done)](UpdateCheckResult result) {
                           --m_running;
                           startWaiting();
                           done(std::move(result)); // last: it may end the queue's owner
                       });
    }
}

} // namespace archvane
