/*
 * Turns a list of scan items into the text table, the one-line summary or, through exportBytes,
 * the CSV, JSON and Markdown forms, and maps form names to values. Judgements about an item depend
 * on the rest of the list, so the functions that need them first build NativeCounterparts from all
 * items and then ask it about each one. alignedTable knows nothing of scan items and serves any
 * table of strings.
 */
#include "cli/scan_report.h"

#include "model/native_counterparts.h"
#include "persistence/report_export.h"
#include "platform/control_characters.h"
#include "platform/enum_names.h"
#include "platform/strings.h"

#include <algorithm>
#include <array>

namespace archvane::cli {
namespace {

// Serves both directions, name to value and value to name, so option parsing and help texts cannot
// disagree. A new form needs its entry here.
constexpr auto kFormatNames = makeEnumNames<ReportFormat>(
    std::pair{ReportFormat::text, "text"}, std::pair{ReportFormat::csv, "csv"},
    std::pair{ReportFormat::json, "json"}, std::pair{ReportFormat::md, "md"},
    std::pair{ReportFormat::summary, "summary"}, std::pair{ReportFormat::sqlite, "sqlite"});

// Statuses in the order the result is sorted in.
constexpr std::array kStatusOrder{CompatibilityStatus::incompatible,
                                  CompatibilityStatus::needsRosetta, CompatibilityStatus::unknown,
                                  CompatibilityStatus::native};

qsizetype countWithStatus(const QList<ScanItem> &items, CompatibilityStatus status)
{
    return std::count_if(items.begin(), items.end(),
                         [&](const ScanItem &item) { return item.status == status; });
}

QStringList textRow(const ScanItem &item, const NativeCounterparts &counterparts, bool withUpdates,
                    const ScanLocations &locations)
{
    // Urgency and verdict come from the counterparts of the whole list, not from the item alone.
    const Recommendation recommendation = counterparts.recommendation(item);
    QStringList row{displayLabel(item.status),
                    item.name,
                    displayName(item.kind),
                    item.architecture.summaryText(),
                    item.vendor.value_or(QStringLiteral("\u2014")),
                    title(recommendation.urgency),
                    recommendation.verdict};
    // The update cell sits between the verdict and the path, exactly where textReport puts its
    // heading. Both depend on the same flag, so headings and cells stay in step.
    if (withUpdates)
        row.append(item.updateResult.displayText());
    row.append(locations.onSystem(item.path));
    return row;
}

// "needsAttention=N native=N needsRosetta=N incompatible=N unknown=N items=N": fixed
// names, the same in every language, for scripts.
QString summaryLine(const QList<ScanItem> &items)
{
    // Two items, one native and one needing Rosetta, give native=1 needsRosetta=1 items=2, with
    // the other statuses written as 0. needsAttention is counted separately by urgency, so it need
    // not equal any sum of statuses.
    QString line = QStringLiteral("needsAttention=%1").arg(countNeedingAttention(items));
    for (CompatibilityStatus status : allCompatibilityStatuses()) {
        line += QStringLiteral(" %1=%2")
                    .arg(serializedName(status))
                    .arg(countWithStatus(items, status));
    }
    return line + QStringLiteral(" items=%1\n").arg(items.size());
}

} // namespace

QString textReport(const QList<ScanItem> &items, const ScanLocations &locations)
{
    // The update column only once checks have run (scan --check-updates).
    const bool withUpdates = std::any_of(items.begin(), items.end(), [](const ScanItem &item) {
        // A single checked item is enough to show the column for all rows.
        return item.updateResult.kind() != UpdateCheckResult::Case::notChecked;
    });
    QStringList header{localized("Status"),      localized("Name"),
                       localized("Art"),         localized("Architekturen"),
                       localized("Hersteller"),  localized("Dringlichkeit"),
                       localized("Einschätzung")};
    if (withUpdates)
        header.append(localized("Update"));
    header.append(localized("Pfad"));
    QList<QStringList> rows{header};
    // Built once for the table and passed to each row, instead of once per item.
    const auto counterparts = NativeCounterparts::fromItems(items);
    for (const ScanItem &item : items)
        rows.append(textRow(item, counterparts, withUpdates, locations));

    QStringList counts;
    for (CompatibilityStatus status : kStatusOrder) {
        counts.append(displayLabel(status) + QStringLiteral(": ") +
                      QString::number(countWithStatus(items, status)));
    }
    // The blank line separates the table from the counts, which appear even when they are 0.
    return alignedTable(rows) + QLatin1Char('\n') + counts.join(QStringLiteral("  \u00b7  ")) +
           QLatin1Char('\n');
}

std::optional<ReportFormat> reportFormatFromName(const QString &name)
{
    // An unknown name gives no value, and the caller words the error.
    return kFormatNames.valueOf(name);
}

QString reportFormatName(ReportFormat format) { return kFormatNames.nameOf(format); }

QList<ReportFormat> tableReportFormats()
{
    // ReportOptions takes the first entry as its default form. summary and sqlite are left out
    // because only some commands offer them, and those add them on their own.
    return {ReportFormat::text, ReportFormat::csv, ReportFormat::json, ReportFormat::md};
}

QString alignedTable(const QList<QStringList> &rows)
{
    // Cells hold names from the volume: shown escaped, a control character can neither
    // command the terminal nor break the line.
    QList<QStringList> cells = rows;
    QList<qsizetype> widths;
    for (QStringList &row : cells) {
        // Rows may differ in length: the list of widths grows to the longest row seen so far, and
        // new columns start at 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (qsizetype column = 0; column < row.size(); ++column) {
            // Escaping comes before measuring, since an escaped cell is longer than the original
            // and the padding must fit what is printed.
            row[column] = controlsEscaped(row[column]);
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    QString text;
    for (const QStringList &row : cells) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column) {
            // The last cell is not padded, so lines carry no trailing spaces. Others are filled to
            // the column width plus two spaces: with "ab" and "abcd" in a column, "ab" is followed
            // by four spaces.
            if (column + 1 == row.size())
                line += row[column];
            else
                line += row[column].leftJustified(widths[column]) + QStringLiteral("  ");
        }
        text += line + QLatin1Char('\n');
    }
    return text;
}

std::optional<QByteArray> renderScanReport(const QList<ScanItem> &items, ReportFormat format)
{
    switch (format) {
    case ReportFormat::csv:
        return exportBytes(items, ExportFormat::csv);
    case ReportFormat::json:
        return exportBytes(items, ExportFormat::json);
    case ReportFormat::md:
        return exportBytes(items, ExportFormat::markdown);
    case ReportFormat::summary:
        return summaryLine(items).toUtf8();
    case ReportFormat::text:
    case ReportFormat::sqlite:
        // ReportOptions::render builds the inventory before it gets here, so sqlite has no bytes
        // of its own in this function and would yield the text table.
        break;
    }
    // No locations are passed, so the paths are shown by the default of textReport.
    return textReport(items).toUtf8();
}

qsizetype countNeedingAttention(const QList<ScanItem> &items)
{
    // Uses the same counterparts as the table's urgency column, so the count behind the summary
    // and --fail-on agrees with what the rows show. An empty list gives 0.
    const auto counterparts = NativeCounterparts::fromItems(items);
    return std::count_if(items.begin(), items.end(), [&](const ScanItem &item) {
        return needsAttention(counterparts.urgency(item));
    });
}

} // namespace archvane::cli
