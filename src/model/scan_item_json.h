#pragma once

#include "model/scan_item.h"
#include "platform/json.h"
#include "platform/json_reader.h"
#include "platform/result.h"

#include <QList>

#include <limits>
#include <stop_token>

namespace archvane {

// The stored JSON form of a ScanItem (the scan cache embeds it). Absent optional values
// have no key; lastModified is ISO 8601 in UTC with whole seconds and "Z" (left out, as
// unknown, outside the years 1 to 9999).
// Keys in one fixed order, which stays when the record's fields are laid out anew. The
// decoders read the value whole from the reader; of several faults in one value they report
// the first in key order. After a fault of the text itself (reader.failed()) their error
// means nothing.
void writeScanItem(json::Writer &writer, const ScanItem &item);
// With listedLeft, each entry of the item's lists (its helpers, its leftover versions) takes
// one from it, and an entry when none is left fails the item (tooManyListedPaths) before it
// is held.
Result<ScanItem> decodeScanItem(json::Reader &reader, json::Value value,
                                qsizetype *listedLeft = nullptr);

void writeArchitectureReport(json::Writer &writer, const ArchitectureReport &report);
Result<ArchitectureReport> decodeArchitectureReport(json::Reader &reader, json::Value value);

void writeUpdateCheckResult(json::Writer &writer, const UpdateCheckResult &result);
Result<UpdateCheckResult> decodeUpdateCheckResult(json::Reader &reader, json::Value value);

// What a list of items may hold: items, and entries of their lists in all.
struct ItemBounds {
    qsizetype items = std::numeric_limits<qsizetype>::max();
    qsizetype listedPaths = std::numeric_limits<qsizetype>::max();
};
// The entries of an item's lists that count against ItemBounds::listedPaths.
qsizetype listedPathCount(const ScanItem &item);
// The whole list: one decoding error fails it all (the rest is not read), and so does a stop
// requested while it is read (a large cache takes a while), and an item or a list entry past
// the bounds (tooManyItems, tooManyListedPaths: the list is not held first).
Result<QList<ScanItem>> decodeScanItems(json::Reader &reader, json::Value value,
                                        std::stop_token stop = {}, ItemBounds bounds = {});
Error tooManyItems(qsizetype maxItems);
Error tooManyListedPaths(qsizetype maxPaths);

// ISO 8601, UTC, whole seconds, "Z" (the form every stored and exported date uses).
QString isoDateText(const QDateTime &date);
std::optional<QDateTime> dateFromIsoText(const QString &text);

} // namespace archvane
