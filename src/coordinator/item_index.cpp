/*
 * Derives from an item list and its counterparts what filtering, counting and sorting need. One
 * pass fills the per-item lists, which stay parallel to the items; then positions are sorted, not
 * the items themselves.
 */
#include "coordinator/item_index.h"

#include "coordinator/search_text.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace archvane {

ItemIndex ItemIndex::build(const QList<ScanItem> &items, const NativeCounterparts &counterparts)
{
    ItemIndex index;
    index.urgencies.reserve(items.size());
    index.haystacks.reserve(items.size());
    for (const ScanItem &item : items) {
        const Urgency urgency = counterparts.recommendation(item).urgency;
        index.urgencies.append(urgency);
        // The raw value is the array slot, so an urgency must stay below the array size of 6.
        ++index.urgencyCounts[static_cast<size_t>(urgency)];
        ++index.kindUrgencyCounts[item.kind][static_cast<size_t>(urgency)];
        index.haystacks.append(searchHaystack(item));
    }

    QCollator collator; // the current locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    index.displayOrder.resize(items.size());
    std::iota(index.displayOrder.begin(), index.displayOrder.end(), qsizetype(0));
    // Urgencies 1, 0, 0 with the names b, C, a give the order 2, 1, 0. Full ties keep their list
    // order because the sort is stable.
    std::stable_sort(index.displayOrder.begin(), index.displayOrder.end(),
                     [&](qsizetype a, qsizetype b) {
                         if (index.urgencies[a] != index.urgencies[b])
                             return index.urgencies[a] < index.urgencies[b];
                         return collator.compare(items[a].name, items[b].name) < 0;
                     });
    return index;
}

bool ItemIndex::servesBoth(const QList<ScanItem> &before, const QList<ScanItem> &after)
{
    // Each item field that build depends on must be compared here, or a stale index would be kept.
    // Lists of different length are never equal.
    return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                      [](const ScanItem &a, const ScanItem &b) {
                          return a.status == b.status && a.kind == b.kind && a.name == b.name &&
                                 a.path == b.path && a.vendor == b.vendor &&
                                 a.bundleIdentifier == b.bundleIdentifier &&
                                 a.rosettaHelpers == b.rosettaHelpers;
                      });
}

} // namespace archvane
