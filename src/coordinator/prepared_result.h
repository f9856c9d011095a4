#pragma once

#include "coordinator/item_index.h"
#include "model/native_counterparts.h"
#include "model/scan_item.h"

#include <QList>

namespace archvane {

// A new item list with everything the views derive from it before any filter applies:
// the native-counterpart keys and the index (urgencies, search texts, display order).
// Made on the thread that produced the list (the scan, the cache restore), so that the
// result list on the UI thread only swaps it in.
struct PreparedResult {
    QList<ScanItem> items;
    NativeCounterparts counterparts;
    ItemIndex index;
    qsizetype checkingCount = 0; // items whose update check is running

    static PreparedResult prepare(QList<ScanItem> items);
    static qsizetype countChecking(const QList<ScanItem> &items);
};

} // namespace archvane
