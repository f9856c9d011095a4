#include "coordinator/prepared_result.h"

#include <algorithm>

namespace archvane {

PreparedResult PreparedResult::prepare(QList<ScanItem> items)
{
    PreparedResult prepared;
    prepared.counterparts = NativeCounterparts::fromItems(items);
    prepared.index = ItemIndex::build(items, prepared.counterparts);
    prepared.checkingCount = countChecking(items);
    prepared.items = std::move(items);
    return prepared;
}

qsizetype PreparedResult::countChecking(const QList<ScanItem> &items)
{
    return std::count_if(items.cbegin(), items.cend(), [](const ScanItem &item) {
        return item.updateResult.kind() == UpdateCheckResult::Case::checking;
    });
}

} // namespace archvane
