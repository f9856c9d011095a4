// Update checks started from the coordinator: the item shows "checking" until its own
// result arrives, and a result is written back only to the item that still has its id.
#include "coordinator/scan_coordinator.h"
#include "updates/update_check.h"

#include <algorithm>

namespace archvane {

void ScanCoordinator::checkUpdate(QUuid id)
{
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&](const ScanItem &item) { return item.id == id; });
    if (found == m_items.cend())
        return;
    const ScanItem copy = *found;
    setUpdateResult(id, UpdateCheckResult::checking());
    // The result comes back on this thread, and never once the coordinator is gone.
    checkForUpdate(copy, this,
                   [this, id](const UpdateCheckResult &result) { setUpdateResult(id, result); });
}

void ScanCoordinator::checkAllUpdates()
{
    QList<QUuid> ids;
    for (const ScanItem &item : m_items) {
        if (offersUpdateCheck(item))
            ids << item.id;
    }
    for (const QUuid &id : ids)
        checkUpdate(id);
}

void ScanCoordinator::setUpdateResult(QUuid id, const UpdateCheckResult &result)
{
    QList<ScanItem> updated = m_items;
    const auto found = std::find_if(updated.begin(), updated.end(),
                                    [&](const ScanItem &item) { return item.id == id; });
    if (found == updated.end())
        return; // the list was replaced meanwhile
    found->updateResult = result;
    setItems(updated);
}

} // namespace archvane
