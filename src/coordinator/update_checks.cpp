/*
 * Starts update checks for items and writes their results back to the result list in batches. A
 * request queues its items and marks them as checking; results then gather in m_arrived until the
 * single-shot timer, started by the first of them, writes them together.
 */
#include "coordinator/update_checks.h"

#include "updates/update_check.h"

#include <algorithm>
#include <chrono>

namespace archvane {

UpdateChecks::UpdateChecks(ResultList &results, QObject *parent)
    : QObject(parent), m_results(results)
{
    m_frame.setSingleShot(true);
    m_frame.setInterval(std::chrono::milliseconds(16));
    connect(&m_frame, &QTimer::timeout, this, &UpdateChecks::writeArrivedResults);
}

void UpdateChecks::checkUpdate(QUuid id)
{
    const QList<ScanItem> &items = m_results.items();
    const auto found = std::find_if(items.cbegin(), items.cend(),
                                    [&](const ScanItem &item) { return item.id == id; });
    if (found != items.cend())
        check({found - items.cbegin()});
}

void UpdateChecks::checkAllUpdates()
{
    QList<qsizetype> positions;
    const QList<ScanItem> &items = m_results.items();
    for (qsizetype position = 0; position < items.size(); ++position) {
        if (offersUpdateCheck(items.at(position)))
            positions.append(position);
    }
    check(positions);
}

void UpdateChecks::check(const QList<qsizetype> &positions)
{
    QList<UpdateResultChange> marks;
    marks.reserve(positions.size());
    for (const qsizetype position : positions) {
        const ScanItem &item = m_results.items().at(position);
        marks.append({position, item.id, UpdateCheckResult::checking()});
        // The result comes back on this thread, and never once this object (and its queue)
        // is gone.
        m_queue.check(item, [this, position, id = item.id](UpdateCheckResult result) {
            // The list may have changed since the request, so the id travels with the position.
            m_arrived.append({position, id, std::move(result)});
            // Not restarted while it runs, so a steady stream of results cannot keep postponing
            // the write.
            if (!m_frame.isActive())
                m_frame.start();
        });
    }
    // Arrived results wait for the timer, so these marks cannot overwrite a result of the same
    // request.
    m_results.setUpdateResults(marks);
}

void UpdateChecks::writeArrivedResults()
{
    m_results.setUpdateResults(std::exchange(m_arrived, {}));
}

} // namespace archvane
