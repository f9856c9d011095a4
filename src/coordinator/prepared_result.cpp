#include "coordinator/prepared_result.h"

#include <algorithm>

namespace archvane {

PreparedResult PreparedResult::prepare(QList<ScanItem> items, const std::optional<Basis> &basis)
{
    PreparedResult prepared;
    prepared.counterparts = NativeCounterparts::fromItems(items);
    prepared.index = ItemIndex::build(items, prepared.counterparts);
    prepared.checkingCount = countChecking(items);
    if (basis) {
        const bool itemsChanged =
            basis->items ? *basis->items != items : basis->itemCount > 0 || !items.isEmpty();
        prepared.change = Change{basis->revision, itemsChanged,
                                 basis->counterparts.keys() != prepared.counterparts.keys()};
        prepared.visible = Visible{basis->filters, prepared.index.visible(basis->filters)};
    }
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
