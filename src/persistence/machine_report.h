#pragma once

#include "model/scan_item.h"
#include "persistence/report_reader.h"
#include "platform/result.h"

#include <QList>
#include <QString>

namespace archvane {

// The machine that a report or an inventory file is of.
struct MachineReport {
    // The machine's name, and what tells it from other machines (MachineIdentity::key).
    // A report that names no machine (one written before reports did) is named by its file
    // name without extension and told apart by the file it is.
    QString machine;
    QString machineKey;
};

// A JSON report larger than this is refused.
inline constexpr qint64 kMaxJsonReportBytes = 64 * 1024 * 1024;

// Reads an inventory (told by the SQLite header) or a JSON report, handing each item to take
// as it is read: a JSON report is read a chunk at a time and never held whole, and of its
// items only the fields asked for are kept (an inventory's items come whole). Every fault
// of the file is an error with the reason (the items taken are then to be let go); nothing
// aborts.
Result<MachineReport> loadMachineReport(const QString &path, const ItemSink &take,
                                        ItemFields fields);

} // namespace archvane
