/*
 * The order matters: the index needs the counterparts, and both read the items before the list is
 * moved away.
 */
#include "coordinator/prepared_result.h"

namespace archvane {

PreparedResult PreparedResult::prepare(QList<ScanItem> items)
{
    PreparedResult prepared;
    prepared.counterparts = NativeCounterparts::fromItems(items);
    prepared.index = ItemIndex::build(items, prepared.counterparts);
    prepared.items = std::move(items);
    return prepared;
}

} // namespace archvane
