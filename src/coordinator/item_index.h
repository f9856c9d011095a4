#pragma once

#include "coordinator/search_text.h"
#include "model/native_counterparts.h"
#include "model/scan_item.h"
#include "model/status_filter.h"
#include "model/urgency.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <array>
#include <optional>

namespace archvane {

// What decides which items of a list are visible.
struct ListFilters {
    StatusFilter status = StatusFilter::all;
    std::optional<ItemKind> kind;
    std::optional<QString> vendor;
    QString search;

    bool operator==(const ListFilters &) const = default;
};

// What the queries of the visible list need per item, derived once per assignment of the
// item list instead of on every query, and kept compact: a search keystroke or a filter
// change walks these arrays and one block of search text, never the items themselves.
struct ItemIndex {
    QList<Urgency> urgencies; // per entry of the list: the urgency of its recommendation
    QList<ItemKind> kinds;    // per entry
    QList<int> vendors;       // per entry: its place in vendorNames, -1 without a vendor
    QStringList vendorNames;  // every vendor text once (shared with the items)
    SearchIndex search;       // per entry: the folded search text
    // Positions in the list ordered by urgency, then by name (by the rules of nameOrder,
    // case-insensitive), then by position. Any subset walked in this order is sorted the same
    // way.
    QList<qsizetype> displayOrder;
    QLocale nameOrder;
    std::array<int, 6> urgencyCounts{}; // by urgency raw value
    // Per kind the same counts, so the kind counts of any status filter are a few sums.
    QHash<ItemKind, std::array<int, 6>> kindUrgencyCounts;

    // The place of the vendor in vendorNames, -1 for one that no item has.
    int vendorId(const QString &vendor) const;
    // Positions of the entries the filters let through, in display order.
    QList<qsizetype> visible(const ListFilters &filters) const;

    static ItemIndex build(const QList<ScanItem> &items, const NativeCounterparts &counterparts,
                           const QLocale &nameOrder);
    // Whether an index of before also serves after: the same fields in the same places
    // (an update-check result changes nothing derived here).
    static bool servesBoth(const QList<ScanItem> &before, const QList<ScanItem> &after);
};

} // namespace archvane
