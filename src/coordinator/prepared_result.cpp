/*
 * Works out in one go what is derived from an item list: the counterpart keys, the index and the
 * number of running checks, and, given a basis, what changes against it and what its filters show.
 * Both prepare overloads end in prepareResult, which makes the counterparts first because the
 * index takes each urgency from them.
 */
#include "coordinator/prepared_result.h"

#include <algorithm>

namespace archvane {
namespace {

PreparedResult prepareResult(QList<ScanItem> items, const QLocale &nameOrder,
                             const PreparedResult::Basis *basis)
{
    PreparedResult prepared;
    prepared.counterparts = NativeCounterparts::fromItems(items);
    prepared.index = ItemIndex::build(items, prepared.counterparts, nameOrder);
    prepared.checkingCount = PreparedResult::countChecking(items);
    if (basis) {
        // Without the basis's items, only an empty list replacing an empty one counts as
        // unchanged.
        const bool itemsChanged =
            basis->items ? *basis->items != items : basis->itemCount > 0 || !items.isEmpty();
        prepared.change =
            PreparedResult::Change{basis->revision, itemsChanged,
                                   basis->counterparts.keys() != prepared.counterparts.keys()};
        prepared.visible =
            PreparedResult::Visible{basis->filters, prepared.index.visible(basis->filters)};
    }
    // Moved last, since the steps above still read items.
    prepared.items = std::move(items);
    return prepared;
}

} // namespace

PreparedResult PreparedResult::prepare(QList<ScanItem> items, const Basis &basis)
{
    return prepareResult(std::move(items), basis.nameOrder, &basis);
}

PreparedResult PreparedResult::prepare(QList<ScanItem> items, const QLocale &nameOrder)
{
    return prepareResult(std::move(items), nameOrder, nullptr);
}

qsizetype PreparedResult::countChecking(const QList<ScanItem> &items)
{
    return std::count_if(items.cbegin(), items.cend(), [](const ScanItem &item) {
        return item.updateResult.kind() == UpdateCheckResult::Case::checking;
    });
}

} // namespace archvane
