#pragma once

#include "model/scan_item.h"
#include "persistence/scan_context.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace archvane {

// The three export forms of a whole scan result, in list order. Display texts in the
// columns follow the start-up language; the fixed headings are the same in every language.

// Semicolon-separated, one header line, no line feed after the last line; the last column
// names the machine on every row, so the tables of many Macs can be put together.
QString csvReport(const QList<ScanItem> &items, const ScanContext &context);

// Pretty-printed with sorted keys and escaped slashes; absent values are null. The machine,
// the time, completeness and schemaVersion beside the items. Nothing only when the
// serializer fails.
std::optional<QByteArray> jsonReport(const QList<ScanItem> &items, const ScanContext &context);

// One compact JSON object per line and item, for log shippers: the item's fields as in the
// JSON report with the machine, the time, completeness and schemaVersion in every line.
QByteArray ndjsonReport(const QList<ScanItem> &items, const ScanContext &context);

// A short report for people: the machine, counts, then the items that need Rosetta, cannot
// run, or carry hidden Intel parts. The date line is in the given locale and the local
// time zone.
QString markdownReport(const QList<ScanItem> &items, const ScanContext &context,
                       const QLocale &locale = QLocale());

// Appends one CSV field. Control characters are written as visible escapes ("\x0a",
// "\x1b", "\u202e"): the table is read by people, in a terminal or a spreadsheet, where they
// would start a terminal command, break the row or show the rest of the cell reversed (the
// JSON reports keep the exact text). A field that then starts with "=", "+", "-" or "@" gets
// a "'" in front, so that a spreadsheet shows it instead of running it as a formula; a field
// that holds a semicolon or a double quote is enclosed in double quotes (inner ones doubled).
void appendCsvField(QString &line, const QString &field);

// Text from a scanned volume for a line of Markdown, shown as it is: control characters
// (line breaks among them) become spaces, so it cannot start a heading or a list item,
// and the characters that mark up emphasis, code, links, HTML, headings and table cells
// ("\", "`", "*", "_", "~", "[", "<", "#", "|") are escaped with a backslash.
QString markdownText(const QString &text);

// The date line's format: medium date and short time of the locale.
QString reportDateText(const QDateTime &dateTime, const QLocale &locale);

} // namespace archvane
