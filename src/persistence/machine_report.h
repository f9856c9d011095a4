#pragma once

#include "model/scan_item.h"
#include "platform/result.h"

#include <QList>
#include <QString>

namespace archvane {

// The scan of one machine as a report or an inventory file holds it.
struct MachineReport {
    QString machine; // the inventory's host name; for a JSON report its file name without extension
    QList<ScanItem> items;
};

// A JSON report larger than this is refused unread.
inline constexpr qint64 kMaxJsonReportBytes = 64 * 1024 * 1024;

// Reads an inventory (told by the SQLite header) or a JSON report. Every fault of the file
// is an error with the reason; nothing aborts.
Result<MachineReport> loadMachineReport(const QString &path);

} // namespace archvane
