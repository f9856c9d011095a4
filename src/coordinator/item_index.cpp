/*
 * Turns an item list into one array per derived field plus a list of positions in sorted order,
 * and answers filter queries from those alone. build passes over the items once and then sorts;
 * visible walks the sorted positions and keeps what passes, so a query needs no sort. Entry i of
 * each per-entry array belongs to items[i], so an index fits another list only when servesBoth
 * finds the same fields in the same places.
 */
#include "coordinator/item_index.h"

#include "coordinator/search_text.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace archvane {

ItemIndex ItemIndex::build(const QList<ScanItem> &items, const NativeCounterparts &counterparts,
                           const QLocale &nameOrder)
{
    ItemIndex index;
    index.nameOrder = nameOrder;
    index.urgencies.reserve(items.size());
    index.kinds.reserve(items.size());
    index.vendors.reserve(items.size());
    index.search.reserve(items.size(), items.size() * 96);
    QHash<QString, int> vendorIds;
    for (const ScanItem &item : items) {
        const Urgency urgency = counterparts.recommendation(item).urgency;
        index.urgencies.append(urgency);
        index.kinds.append(item.kind);
        ++index.urgencyCounts[static_cast<size_t>(urgency)];
        ++index.kindUrgencyCounts[item.kind][static_cast<size_t>(urgency)];
        int vendor = -1;
        if (item.vendor) {
            auto known = vendorIds.constFind(*item.vendor);
            if (known == vendorIds.cend()) {
                // Ids follow first appearance: vendors A, B, none, A give 0, 1, -1, 0. The id is
                // the size of vendorNames before the append below, which makes it the place of the
                // name.
                known = vendorIds.insert(*item.vendor, int(index.vendorNames.size()));
                index.vendorNames.append(*item.vendor);
            }
            vendor = *known;
        }
        index.vendors.append(vendor);
        index.search.append(searchHaystack(item));
    }

    QCollator collator(nameOrder);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    index.displayOrder.resize(items.size());
    std::iota(index.displayOrder.begin(), index.displayOrder.end(), qsizetype(0));
    // Stable, so entries equal in urgency and name keep their list order without a third
    // comparison.
    std::stable_sort(index.displayOrder.begin(), index.displayOrder.end(),
                     [&](qsizetype a, qsizetype b) {
                         if (index.urgencies[a] != index.urgencies[b])
                             return index.urgencies[a] < index.urgencies[b];
                         return collator.compare(items[a].name, items[b].name) < 0;
                     });
    return index;
}

int ItemIndex::vendorId(const QString &vendor) const { return int(vendorNames.indexOf(vendor)); }

QList<qsizetype> ItemIndex::visible(const ListFilters &filters) const
{
    const std::vector<bool> matches = search.matching(SearchNeedle(filters.search));
    const int vendor = filters.vendor ? vendorId(*filters.vendor) : -1;
    QList<qsizetype> positions;
    for (const qsizetype position : displayOrder) {
        if (!matches[size_t(position)] || !includes(filters.status, urgencies[position]))
            continue;
        if (filters.kind && kinds[position] != *filters.kind)
            continue;
        // An unknown vendor gets -1, which also marks an entry without a vendor; without the test
        // for a negative id such a filter would let those entries through.
        if (filters.vendor && (vendor < 0 || vendors[position] != vendor))
            continue;
        positions.append(position);
    }
    return positions;
}

// Neither id nor updateResult is compared. A field that build or its helpers start to read has to
// be compared here too, or ResultList::setItems would keep a stale index.
bool ItemIndex::servesBoth(const QList<ScanItem> &before, const QList<ScanItem> &after)
{
    return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                      [](const ScanItem &a, const ScanItem &b) {
                          return a.status == b.status && a.kind == b.kind && a.name == b.name &&
                                 a.path == b.path && a.vendor == b.vendor &&
                                 a.bundleIdentifier == b.bundleIdentifier &&
                                 a.rosettaHelpers == b.rosettaHelpers;
                      });
}

} // namespace archvane
