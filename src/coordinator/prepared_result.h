#pragma once

#include "coordinator/item_index.h"
#include "model/native_counterparts.h"
#include "model/scan_item.h"

#include <QList>

#include <optional>

namespace archvane {

// A new item list with everything the views derive from it before any filter applies:
// the native-counterpart keys and the index (urgencies, search texts, display order).
// Made on the thread that produced the list (the scan, the cache restore), so that the
// result list on the UI thread only swaps it in.
struct PreparedResult {
    // The list a result will replace, as the result list held it when the work began (taken
    // on the UI thread): its revision, its size, its keys, its filters and, where the caller
    // holds a share of them anyway (a folder scan), its items.
    struct Basis {
        quint64 revision = 0;
        qsizetype itemCount = 0;
        NativeCounterparts counterparts;
        ListFilters filters;
        std::optional<QList<ScanItem>> items;
        QLocale nameOrder; // whose rules order the names
    };
    // The visible list of the new items under the basis's filters, for as long as they stand.
    struct Visible {
        ListFilters filters;
        QList<qsizetype> positions;
    };
    // What taking the result over changes against its basis. Without the basis's items a
    // non-empty list counts as changed: a scan's items are new, each with an id of its own.
    struct Change {
        quint64 basisRevision = 0;
        bool items = true;
        bool keys = true;
    };

    QList<ScanItem> items;
    NativeCounterparts counterparts;
    ItemIndex index;
    qsizetype checkingCount = 0;    // items whose update check is running
    std::optional<Change> change;   // decided here only when a basis was given
    std::optional<Visible> visible; // the same

    // The list as it replaces its basis, the names ordered by the basis's rules; a list
    // without a basis, its names ordered by those of nameOrder.
    static PreparedResult prepare(QList<ScanItem> items, const Basis &basis);
    static PreparedResult prepare(QList<ScanItem> items, const QLocale &nameOrder);
    static qsizetype countChecking(const QList<ScanItem> &items);
};

} // namespace archvane
