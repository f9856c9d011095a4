#pragma once

#include "model/scan_item.h"
#include "platform/machine_identity.h"
#include "platform/result.h"

#include <QByteArray>
#include <QList>

namespace archvane {

// A JSON report as jsonReport() writes it, read back as far as the report tells.
struct JsonReport {
    int schemaVersion = 0;                  // 0 for a report written before it was numbered
    std::optional<MachineIdentity> machine; // none in a report from before
    QList<ScanItem> items;                  // see itemFromRecord
};

// Any fault is an error for the whole document: not JSON, not a report of this tool, a
// newer schema version than this program knows, a missing member or one of the wrong type,
// an unknown name.
Result<JsonReport> readJsonReport(const QByteArray &document);

} // namespace archvane
