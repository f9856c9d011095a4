#pragma once

#include "cli/fleet_rollup.h"
#include "cli/scan_report.h"

#include <QByteArray>
#include <QDateTime>

namespace archvane::cli {

// The roll-up in one of the table forms (text, csv, json, md, ndjson). Text follows the start-up
// language; the headings of CSV and Markdown and the JSON keys are fixed. Only the JSON
// forms name the machines of each row.
QByteArray renderRollup(const QList<SoftwareRollup> &rows, qsizetype machineCount,
                        ReportFormat format,
                        const QDateTime &generatedAt = QDateTime::currentDateTimeUtc());

} // namespace archvane::cli
