#pragma once

#include "model/scan_item.h"
#include "model/scan_options.h"
#include "model/urgency.h"
#include "persistence/report_formats.h"
#include "persistence/scan_context.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace archvane::cli {

// The forms in which the commands write their result: a table for people, the app's export
// forms (exportFormats(), byte for byte as the application exports them), one line of counts
// for management tools, and the SQLite inventory.
struct ReportFormat {
    enum class Kind { text, exported, summary, sqlite };
    Kind kind = Kind::text;
    ExportFormat exported = ExportFormat::csv; // which one, for Kind::exported

    bool operator==(const ReportFormat &) const = default;
};

std::optional<ReportFormat> reportFormatFromName(const QString &name);
QString reportFormatName(ReportFormat format);
// The table and every export form: the forms of every command.
QList<ReportFormat> tableReportFormats();

// The whole result in the given form, ready to be written as it is; nothing only when
// the JSON serializer fails. Not for the inventory, which is a database file.
std::optional<QByteArray> renderScanReport(const QList<ScanItem> &items, ReportFormat format,
                                           const ScanContext &context);

// How a table is made to fit a terminal of `width` cells: the columns given shrink, one
// after the other and each to no less than its minimum (a column may come again with a
// lower one), by leaving out the middle or the end of their cells (the heading too). What
// identifies an item is in none of them, so a table that still does not fit is wider than the
// terminal.
struct TableFit {
    enum class Cut { middle, end };
    struct Shrinkable {
        qsizetype column;
        Cut cut;
        int minimum;
    };
    int width = 0;
    QList<Shrinkable> order;
};

// The table for people: one row per item, then the count of each status, the machine, and
// a line when folders could not be read. Paths are shown as the scanned system sees them.
// With a width (a terminal's), the path and then the vendor, the assessment and the kind
// are shortened to fit, and where that is not enough the assessment and then the path go
// on lines under their row (a path is never cut so short that it no longer tells where the
// item is); without one every cell is whole.
QString textReport(const QList<ScanItem> &items, const ScanContext &context,
                   std::optional<int> width = std::nullopt);

// Columns padded to their widest cell as a terminal shows it (terminalCells), one line
// each; the last column is not padded. Control characters in a cell are shown as escapes
// ("\x1b").
QString alignedTable(const QList<QStringList> &rows, const std::optional<TableFit> &fit = {});

// The cells the widest line of a text takes on a terminal.
int widestLine(const QString &text);
// An aligned table (heading, then one line per row) with each row's notes, where it has any,
// on indented lines under it, cut to `width`: for columns that do not fit beside the rest.
QString withNotesUnderRows(const QString &table, const QList<QStringList> &notes, int width);
// The same with at most one note per row.
QString withNotesUnderRows(const QString &table, const QStringList &notes, int width);

// Whether the urgency tells more than the status does: a native app with Intel parts, an
// Intel copy of which a native one is installed. The others only repeat the status.
bool urgencySaysMoreThanStatus(Urgency urgency);

// The items that have to be dealt with before macOS 28 (urgency breaksOnMacOS28 or
// partiallyAffected), judged against the native copies in the same list.
qsizetype countNeedingAttention(const QList<ScanItem> &items);

} // namespace archvane::cli
