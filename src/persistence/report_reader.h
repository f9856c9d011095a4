#pragma once

#include "model/scan_item.h"
#include "platform/machine_identity.h"
#include "platform/result.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace archvane {

namespace json {
class Stream;
}

// What a JSON report as jsonReport() writes it tells of itself beside its items.
struct JsonReportHeader {
    int schemaVersion = 0;                  // 0 for a report written before it was numbered
    std::optional<MachineIdentity> machine; // none in a report from before
};

// The whole report, as far as it tells.
struct JsonReport : JsonReportHeader {
    QList<ScanItem> items; // see itemFromRecord
};

// Takes each item of a report as it is read.
using ItemSink = std::function<void(ScanItem &&)>;

// How much of each item is read back: all the report tells, or only what the roll-up judges
// an item by (name, kind, status, architectures, Intel-only helpers, vendor, version, bundle
// identifier, update source, size, kernel code); the other members are checked, not kept.
enum class ItemFields { all, judged };

// Reads a report from the stream, handing each item that decodes to take as soon as it is
// read, so that the report is never held whole. Any fault is an error for the whole
// document (the items taken are then to be let go): not JSON, not a report of this tool, a
// newer schema version than this program knows, a missing member or one of the wrong type,
// an unknown name, more items than an inventory may hold (kInventoryMaxItems).
Result<JsonReportHeader> readJsonReport(json::Stream &stream, const ItemSink &take,
                                        ItemFields fields);
// The same for a document at hand, its items collected.
Result<JsonReport> readJsonReport(const QByteArray &document);

} // namespace archvane
