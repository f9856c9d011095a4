#pragma once

#include "model/scan_item.h"
#include "platform/result.h"

#include <QList>
#include <QString>

namespace archvane {

// The scan of one machine as a report or an inventory file holds it.
struct MachineReport {
    // The machine's name, and what tells it from other machines (MachineIdentity::key).
    // A report that names no machine (one written before reports did) is named by its file
    // name without extension and told apart by the file it is.
    QString machine;
    QString machineKey;
    QList<ScanItem> items;
};

// A JSON report larger than this is refused unread.
inline constexpr qint64 kMaxJsonReportBytes = 64 * 1024 * 1024;

// Reads an inventory (told by the SQLite header) or a JSON report. Every fault of the file
// is an error with the reason; nothing aborts.
Result<MachineReport> loadMachineReport(const QString &path);

} // namespace archvane
