/*
 * Turns a list of scan items into the text a command prints: a table, a one-line summary or an
 * export form, chosen by renderScanReport. The table path runs from textReport through textTable
 * to alignedTable, which escapes, measures, shrinks and pads the cells. When the result is still
 * wider than the terminal, textReport builds it again with fewer columns and puts what it left out
 * under the rows. Items, assessments and notes are parallel lists matched by index, so an entry
 * with nothing to say stays in place as an empty one.
 */
#include "cli/scan_report.h"

#include "model/native_counterparts.h"
#include "model/status_order.h"
#include "platform/control_characters.h"
#include "platform/json.h"
#include "platform/strings.h"
#include "platform/terminal.h"

#include <QMap>

#include <algorithm>
#include <array>

namespace archvane::cli {
namespace {

// The commands' own forms; the export forms are named by their rows.
constexpr std::array<std::pair<ReportFormat::Kind, const char *>, 3> kOwnFormatNames{{
    {ReportFormat::Kind::text, "text"},
    {ReportFormat::Kind::summary, "summary"},
    {ReportFormat::Kind::sqlite, "sqlite"},
}};

qsizetype countWithStatus(const QList<ScanItem> &items, CompatibilityStatus status)
{
    return std::count_if(items.begin(), items.end(),
                         [&](const ScanItem &item) { return item.status == status; });
}

// The assessment where it says more than the status; elsewhere it repeats the status.
QString assessmentBeyondStatus(const Recommendation &recommendation)
{
    // The empty string means nothing to add: textReport tests for it when it decides on the column
    // and on the notes.
    return urgencySaysMoreThanStatus(recommendation.urgency) ? recommendation.verdict : QString();
}

// Which columns besides the fixed ones the table has: the update column once checks have
// run (scan --check-updates), the assessment where one item has more to say than its status.
struct TextColumns {
    bool assessment = false;
    bool updates = false;
    // Turned off by textReport only when the table is too wide even without the assessment.
    bool path = true;
};

// A path cut shorter than this says too little: it goes on a line of its own instead.
constexpr int kShortestPath = 24;

// The cells must come in the order of the header in textTable, optional ones included, because
// both append under the same conditions and columns are matched by position alone.
QStringList textRow(const ScanItem &item, const QString &assessment, TextColumns columns,
                    const ScanLocations &locations)
{
    QStringList row{displayLabel(item.status), item.name, displayName(item.kind),
                    item.architecture.summaryText(),
                    item.vendor.value_or(QStringLiteral("\u2014"))};
    if (columns.assessment)
        row.append(assessment);
    if (columns.updates)
        row.append(item.updateResult.displayText());
    if (columns.path)
        row.append(locations.onSystem(item.path));
    return row;
}

// Its size is taken off the width both where a path is cut and where notes are written, so a
// longer indent needs no other change.
const QString kNoteIndent = QStringLiteral("    ");

// The aligned table of the items; with a width, the path, the vendor, the assessment and
// the kind are shortened (in that order, each only as far as needed) to fit it.
QString textTable(const QList<ScanItem> &items, const QStringList &assessments, TextColumns columns,
                  const ScanLocations &locations, std::optional<int> width)
{
    QStringList header{localized("Status"), localized("Name"), localized("Art"),
                       localized("Architekturen"), localized("Hersteller")};
    // Positions in the header above. They hold for each combination of optional columns because
    // those are appended behind the vendor.
    const qsizetype kindColumn = 2;
    const qsizetype vendorColumn = 4;
    if (columns.assessment)
        header.append(localized("Einschätzung"));
    if (columns.updates)
        header.append(localized("Update"));
    if (columns.path)
        header.append(localized("Pfad"));
    QList<QStringList> rows{header};
    // Needs one assessment per item, even when the column is off.
    for (qsizetype index = 0; index < items.size(); ++index)
        rows.append(textRow(items[index], assessments[index], columns, locations));
    if (!width)
        return alignedTable(rows);
    TableFit fit{*width, {}};
    // The path is appended last, so its index depends on which other columns are present.
    if (columns.path)
        fit.order.append({header.size() - 1, TableFit::Cut::middle, kShortestPath});
    // With 20 cells too many, a path of 40 and a vendor of 12, the path gives 16 and stops at 24,
    // the vendor gives the other 4 and keeps 8, and the later entries stay whole. The update
    // column has no entry and keeps its full width.
    fit.order.append({vendorColumn, TableFit::Cut::end, 6});
    if (columns.assessment)
        fit.order.append({vendorColumn + 1, TableFit::Cut::end, 12});
    fit.order.append({kindColumn, TableFit::Cut::end, 9});
    return alignedTable(rows, fit);
}

// A JSON string: quoted, with quotes, backslashes and control characters escaped, so a
// name with spaces stays one value of the line.
QString quoted(const QString &text)
{
    json::Writer writer;
    writer.string(text);
    return QString::fromUtf8(writer.take());
}

// "needsAttention=N native=N needsRosetta=N incompatible=N unknown=N items=N incomplete=0|1
// machine="NAME"": fixed names, the same in every language, for scripts.
QString summaryLine(const QList<ScanItem> &items, const ScanContext &context)
{
    QString line = QStringLiteral("needsAttention=%1").arg(countNeedingAttention(items));
    for (CompatibilityStatus status : allCompatibilityStatuses()) {
        line += QStringLiteral(" %1=%2")
                    .arg(serializedName(status))
                    .arg(countWithStatus(items, status));
    }
    line += QStringLiteral(" items=%1").arg(items.size());
    // Only an explicit false writes 1.
    line += QStringLiteral(" incomplete=%1").arg(context.complete() == false ? 1 : 0);
    return line + QStringLiteral(" machine=") + quoted(context.machine.name()) + QLatin1Char('\n');
}

} // namespace

QString textReport(const QList<ScanItem> &items, const ScanContext &context,
                   std::optional<int> width)
{
    const ScanLocations &locations = context.locations;
    // Built from the whole list before the loop, since the recommendation for one item can depend
    // on the others.
    const auto counterparts = NativeCounterparts::fromItems(items);
    QStringList assessments;
    TextColumns columns;
    for (const ScanItem &item : items) {
        assessments.append(assessmentBeyondStatus(counterparts.recommendation(item)));
        columns.assessment = columns.assessment || !assessments.last().isEmpty();
        columns.updates =
            columns.updates || item.updateResult.kind() != UpdateCheckResult::Case::notChecked;
    }
    QString table = textTable(items, assessments, columns, locations, width);
    // The first table has already been shrunk, so being too wide here means that the minimums were
    // reached and did not suffice.
    if (width && widestLine(table) > *width) {
        // Too narrow for everything beside the rest: the assessment goes on a line under its
        // row, and where that is not enough the path too, whole as far as the width allows.
        const bool assessmentBelow = columns.assessment;
        columns.assessment = false;
        // Each attempt starts again from the whole cells, so the path and the vendor can get back
        // room that the assessment column took.
        table = textTable(items, assessments, columns, locations, width);
        if (widestLine(table) > *width) {
            columns.path = false;
            table = textTable(items, assessments, columns, locations, width);
        }
        QList<QStringList> notes(items.size());
        for (qsizetype index = 0; index < items.size(); ++index) {
            // Escaped before it is cut, because an escape takes more cells than the character it
            // replaces. At a width of 80 the path gets 76, the same limit withNotesUnderRows
            // applies, and the middle is left out so that the end of the path stays readable.
            if (!columns.path)
                notes[index].append(
                    elidedInMiddle(controlsEscaped(locations.onSystem(items[index].path)),
                                   *width - int(kNoteIndent.size())));
            // Comes after the path, so an item with both shows where it is first.
            if (assessmentBelow && !assessments[index].isEmpty())
                notes[index].append(assessments[index]);
        }
        table = withNotesUnderRows(table, notes, *width);
    }
    QStringList counts;
    // A status without items is listed too, with a count of 0.
    for (CompatibilityStatus status : statusesWorstFirst()) {
        counts.append(displayLabel(status) + QStringLiteral(": ") +
                      QString::number(countWithStatus(items, status)));
    }
    QString text =
        table + QLatin1Char('\n') + counts.join(QStringLiteral("  \u00b7  ")) + QLatin1Char('\n');
    if (const QString machine = context.machine.name(); !machine.isEmpty())
        text += localized("Gescannter Rechner: %1", controlsEscaped(machine)) + QLatin1Char('\n');
    // Reading unreadFolders relies on complete() being false only when that list is present.
    if (context.complete() == false)
        text += localized("Unvollständig: %n Ordner nicht lesbar, ihr Inhalt fehlt", nullptr,
                          int(context.unreadFolders->size())) +
                QLatin1Char('\n');
    return text;
}

std::optional<ReportFormat> reportFormatFromName(const QString &name)
{
    // The own names are tried first and would win over an export row of the same name. The
    // comparison is case-sensitive. ReportFormat{kind} leaves the export form at its default,
    // which matters because equality compares both fields.
    for (const auto &[kind, ownName] : kOwnFormatNames) {
        if (name == QLatin1String(ownName))
            return ReportFormat{kind};
    }
    for (const ExportFormatRow &row : exportFormats()) {
        if (name == QLatin1String(row.name))
            return ReportFormat{ReportFormat::Kind::exported, row.format};
    }
    return std::nullopt;
}

QString reportFormatName(ReportFormat format)
{
    if (format.kind == ReportFormat::Kind::exported)
        return QLatin1String(exportFormatRow(format.exported).name);
    // The result is used without a check for the end, so each kind other than exported needs an
    // entry in kOwnFormatNames.
    const auto own = std::find_if(kOwnFormatNames.begin(), kOwnFormatNames.end(),
                                  [&](const auto &entry) { return entry.first == format.kind; });
    return QLatin1String(own->second);
}

QList<ReportFormat> tableReportFormats()
{
    // Summary and sqlite are left out, as not every command offers them.
    QList<ReportFormat> formats{{ReportFormat::Kind::text}};
    for (const ExportFormatRow &row : exportFormats())
        formats.append({ReportFormat::Kind::exported, row.format});
    return formats;
}

QString alignedTable(const QList<QStringList> &rows, const std::optional<TableFit> &fit)
{
    constexpr int kGap = 2;
    // Cells hold names from the volume: shown escaped, a control character can neither
    // command the terminal nor break the line.
    QList<QStringList> cells = rows;
    QList<int> widths;
    for (QStringList &row : cells) {
        // Rows may differ in length: the list only grows, and new columns start at 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (qsizetype column = 0; column < row.size(); ++column) {
            row[column] = controlsEscaped(row[column]);
            widths[column] = std::max(widths[column], terminalCells(row[column]));
        }
    }
    if (fit && !widths.isEmpty()) {
        // Cells beyond the terminal's width. Columns of 8, 20 and 40 with two gaps take 72, so a
        // width of 60 leaves an excess of 12; a last column with minimum 24 can give up to 16,
        // gives 12 and ends at 28.
        int excess = kGap * int(widths.size() - 1) - fit->width;
        for (const int width : widths)
            excess += width;
        // How each column is cut: by the last entry that shrank it.
        QMap<qsizetype, TableFit::Cut> cuts;
        for (const TableFit::Shrinkable &shrinkable : fit->order) {
            if (excess <= 0)
                break;
            if (shrinkable.column >= widths.size())
                continue;
            int &width = widths[shrinkable.column];
            // Zero or negative when the column is already at or below its minimum; it is then
            // skipped, not widened.
            const int cut = std::min(excess, width - shrinkable.minimum);
            if (cut <= 0)
                continue;
            width -= cut;
            excess -= cut;
            cuts.insert(shrinkable.column, shrinkable.cut);
        }
        // Cells are cut only once all widths are final, so a column that shrank twice is shortened
        // once, from its whole text.
        for (QStringList &row : cells) {
            for (auto cut = cuts.cbegin(); cut != cuts.cend(); ++cut) {
                if (cut.key() >= row.size())
                    continue;
                QString &cell = row[cut.key()];
                const int width = widths[cut.key()];
                cell = cut.value() == TableFit::Cut::middle ? elidedInMiddle(cell, width)
                                                            : elidedAtEnd(cell, width);
            }
        }
    }
    QString text;
    for (const QStringList &row : cells) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column) {
            line += row[column];
            // Counted in terminal cells, not characters, so wide characters keep the columns
            // aligned. The last cell of a shorter row gets no padding either.
            if (column + 1 < row.size())
                line += QString(widths[column] - terminalCells(row[column]) + kGap, u' ');
        }
        text += line + QLatin1Char('\n');
    }
    return text;
}

std::optional<QByteArray> renderScanReport(const QList<ScanItem> &items, ReportFormat format,
                                           const ScanContext &context)
{
    // Only the export branch can return nothing. The text branch passes no width, so its cells
    // stay whole.
    switch (format.kind) {
    case ReportFormat::Kind::exported:
        return exportBytes(items, format.exported, context);
    case ReportFormat::Kind::summary:
        return summaryLine(items, context).toUtf8();
    case ReportFormat::Kind::text:
    case ReportFormat::Kind::sqlite:
        break;
    }
    return textReport(items, context).toUtf8();
}

int widestLine(const QString &text)
{
    int widest = 0;
    // The piece after the final line break is empty and counts 0, as does an empty text.
    for (const QStringView line : QStringView(text).split(u'\n'))
        widest = std::max(widest, terminalCells(line));
    return widest;
}

QString withNotesUnderRows(const QString &table, const QList<QStringList> &notes, int width)
{
    const QStringList lines = table.split(u'\n');
    QString text;
    // A table ends with a line break, so the last piece of the split is empty and is left out; a
    // text without that break would lose its last line.
    for (qsizetype line = 0; line + 1 < lines.size(); ++line) {
        text += lines[line] + u'\n';
        for (const QString &note : line > 0 ? notes.value(line - 1) : QStringList()) {
            if (!note.isEmpty())
                text += kNoteIndent + elidedAtEnd(note, width - int(kNoteIndent.size())) + u'\n';
        }
    }
    return text;
}

QString withNotesUnderRows(const QString &table, const QStringList &notes, int width)
{
    QList<QStringList> rowNotes;
    // An empty note is wrapped too, to keep the index of its row; the other overload drops it when
    // writing.
    for (const QString &note : notes)
        rowNotes.append(QStringList{note});
    return withNotesUnderRows(table, rowNotes, width);
}

bool urgencySaysMoreThanStatus(Urgency urgency)
{
    // A value not named among the first two cases counts as repeating the status and so gets no
    // assessment.
    switch (urgency) {
    case Urgency::partiallyAffected:
    case Urgency::switchToNative:
        return true;
    case Urgency::breaksOnMacOS28:
    case Urgency::ready:
    case Urgency::alreadyBroken:
    case Urgency::unknown:
        break;
    }
    return false;
}

qsizetype countNeedingAttention(const QList<ScanItem> &items)
{
    // Pass the whole list: without its native copy, an Intel item can be judged differently and
    // the count changes.
    const auto counterparts = NativeCounterparts::fromItems(items);
    return std::count_if(items.begin(), items.end(), [&](const ScanItem &item) {
        return needsAttention(counterparts.urgency(item));
    });
}

} // namespace archvane::cli
