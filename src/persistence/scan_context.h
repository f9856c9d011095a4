#pragma once

#include "model/scan_options.h"
#include "platform/machine_identity.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace archvane {

// The version of the JSON report's layout (docs/report.schema.json). A report written
// before it was numbered has no schemaVersion and is read as version 0.
inline constexpr int kReportSchemaVersion = 1;

// What a report tells about its scan besides the items: which machine, when, and whether
// every folder could be read.
struct ScanContext {
    MachineIdentity machine;
    QDateTime generatedAt = QDateTime::currentDateTimeUtc();
    // The folders the scan could not read, as paths of the scanned system; none when the
    // writer was not told (the app keeps no record of them), so the report claims nothing.
    std::optional<QStringList> unreadFolders;
    // Where the scan looked. Reports name the items as the scanned system sees them
    // ("/Applications/…" for a volume mounted elsewhere), so that the reports of many Macs
    // can be compared path by path.
    ScanLocations locations{};

    // Known complete: told, and nothing was left unread.
    std::optional<bool> complete() const
    {
        if (!unreadFolders)
            return std::nullopt;
        return unreadFolders->isEmpty();
    }

    bool operator==(const ScanContext &) const = default;
};

} // namespace archvane
