/*
 * Runs update checks for items of the shared result list and writes their state back by id. A
 * check first marks its item as checking, then queues a copy, and the queue's callback stores the
 * result through the same setUpdateResult. Ids tie a result to its item, because each write
 * replaces the whole list.
 */
#include "coordinator/update_checks.h"

#include "coordinator/result_list.h"
#include "updates/update_check.h"

#include <algorithm>

namespace archvane {

UpdateChecks::UpdateChecks(ResultList &results, QObject *parent)
    : QObject(parent), m_results(results)
{
}

void UpdateChecks::checkUpdate(QUuid id)
{
    const QList<ScanItem> &items = m_results.items();
    const auto found = std::find_if(items.cbegin(), items.cend(),
                                    [&](const ScanItem &item) { return item.id == id; });
    if (found == items.cend())
        return;
    // Copied before setUpdateResult replaces the list that found points into.
    const ScanItem copy = *found;
    setUpdateResult(id, UpdateCheckResult::checking());
    // The result comes back on this thread, and never once this object (and its queue) is gone.
    m_queue.check(copy,
                  [this, id](const UpdateCheckResult &result) { setUpdateResult(id, result); });
}

void UpdateChecks::checkAllUpdates()
{
    // Ids are collected first, since checkUpdate replaces the list this loop walks over.
    QList<QUuid> ids;
    for (const ScanItem &item : m_results.items()) {
        if (offersUpdateCheck(item))
            ids << item.id;
    }
    for (const QUuid &id : ids)
        checkUpdate(id);
}

void UpdateChecks::setUpdateResult(QUuid id, const UpdateCheckResult &result)
{
    QList<ScanItem> updated = m_results.items();
    const auto found = std::find_if(updated.begin(), updated.end(),
                                    [&](const ScanItem &item) { return item.id == id; });
    if (found == updated.end())
        return; // the list was replaced meanwhile
    found->updateResult = result;
    m_results.setItems(updated);
}

} // namespace archvane
