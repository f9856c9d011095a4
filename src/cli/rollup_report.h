#pragma once

#include "cli/fleet_rollup.h"
#include "cli/scan_report.h"
#include "platform/file_system.h"
#include "platform/result.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace archvane::cli {

// Whether the form names the machines of each row (the others count them), so that the
// roll-up keeps their names only for it.
bool rollupNamesMachines(ReportFormat format);

// Writes the rows of the roll-up in one of the table forms (text, csv, json, md, ndjson)
// through write. Text follows the start-up language; the headings of CSV and Markdown and the
// JSON keys are fixed. Only the JSON forms name the machines of each row, and they are
// written a row at a time, since their names grow with the fleet; the others are written
// whole. With a width (a terminal's) the text table is fitted to it as the scan's table is;
// without one it is whole.
Result<void> writeRollup(const QList<SoftwareRollup> &rows, const FleetRollup &rollup,
                         ReportFormat format, const fs::WriteBytes &write,
                         std::optional<int> width = std::nullopt,
                         const QDateTime &generatedAt = QDateTime::currentDateTimeUtc());

} // namespace archvane::cli
