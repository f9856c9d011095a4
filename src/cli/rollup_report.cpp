#include "cli/rollup_report.h"

#include "model/scan_item_json.h"
#include "persistence/report_export.h"
#include "platform/json.h"
#include "platform/strings.h"

namespace archvane::cli {
namespace {

// Stands for a missing value in the text and Markdown tables. CSV leaves the field empty and JSON
// writes null, so that programs need not recognize a dash.
const QString kNone = QStringLiteral("\u2014");

// Gives an empty string for no versions; the text and Markdown tables check for that first and
// show the dash.
QString versionsText(const SoftwareRollup &row) { return row.versions.join(QStringLiteral(", ")); }

// One column per fact: the urgency only where it tells more than the status, and its column
// only when a row has one. With a width (a terminal's), the bundle identifier is shortened in
// the middle first, then the vendor, the versions and the urgency at their ends; the name and
// the status are never cut.
// The aligned rows, with the urgency column or without it; with a width (a terminal's), the
// bundle identifier is shortened in the middle first, then the vendor, the versions, the
// urgency and the heading over "ja"/"nein" at their ends, and the bundle identifier once more. The
// name and the status, which identify the row, are never cut.
QString rollupTable(const QList<SoftwareRollup> &rows, const QStringList &urgencies,
                    bool urgencyColumn, std::optional<int> width)
{
    QStringList header{localized("Software"), localized("Bundle-ID"), localized("Hersteller"),
                       localized("Rechner"),  localized("Versionen"), localized("Status")};
    const qsizetype bundleColumn = 1;
    const qsizetype vendorColumn = 2;
    const qsizetype versionsColumn = 4;
    const qsizetype urgencyIndex = header.size();
    if (urgencyColumn)
        header.append(localized("Dringlichkeit"));
    const qsizetype nativeColumn = header.size();
    header.append(localized("Native Version"));
    QList<QStringList> table{header};
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const SoftwareRollup &row = rows[index];
        QStringList cells{row.name,
                          row.bundleIdentifier.value_or(kNone),
                          row.vendor.value_or(kNone),
                          QString::number(row.machineCount),
                          row.versions.isEmpty() ? kNone : versionsText(row),
                          displayLabel(row.status)};
        if (urgencyColumn)
            cells.append(urgencies[index]);
        cells.append(row.nativeVersionExists ? localized("ja") : localized("nein"));
        table.append(cells);
    }
    if (!width)
        return alignedTable(table);
    TableFit fit{*width,
                 {{bundleColumn, TableFit::Cut::middle, 16},
                  {vendorColumn, TableFit::Cut::end, 6},
                  {versionsColumn, TableFit::Cut::end, 8}}};
    if (urgencyColumn)
        fit.order.append({urgencyIndex, TableFit::Cut::end, 12});
    // The heading of "ja" and "nein" is wider than they are.
    fit.order.append({nativeColumn, TableFit::Cut::end, 5});
    fit.order.append({bundleColumn, TableFit::Cut::middle, 10});
    return alignedTable(table, fit);
}

// One column per fact: the urgency only where it tells more than the status, its column only
// when a row has one, and on a line under its row where the terminal is too narrow for it.
QString textRollup(const QList<SoftwareRollup> &rows, qsizetype machineCount,
                   std::optional<int> width)
{
    QStringList urgencies;
    bool urgencyColumn = false;
    for (const SoftwareRollup &row : rows) {
        const bool saysMore = urgencySaysMoreThanStatus(row.urgency);
        urgencies.append(saysMore ? title(row.urgency) : QString());
        urgencyColumn = urgencyColumn || saysMore;
    }
    QString table = rollupTable(rows, urgencies, urgencyColumn, width);
    if (width && urgencyColumn && widestLine(table) > *width)
        table = withNotesUnderRows(rollupTable(rows, urgencies, false, width), urgencies, *width);
    return table + QLatin1Char('\n') + localized("Rechner: %1", QString::number(machineCount)) +
           QStringLiteral("  \u00b7  ") +
           localized("Software mit Handlungsbedarf: %1", QString::number(rows.size())) +
           QLatin1Char('\n');
}

QString csvRollup(const QList<SoftwareRollup> &rows)
{
    QString text = QStringLiteral(
        "Name;BundleID;Hersteller;Rechner;Versionen;Status;Dringlichkeit;NativeVorhanden");
    for (const SoftwareRollup &row : rows) {
        const QString fields[] = {row.name,
                                  row.bundleIdentifier.value_or(QString()),
                                  row.vendor.value_or(QString()),
                                  QString::number(row.machineCount),
                                  versionsText(row),
                                  displayLabel(row.status),
                                  title(row.urgency),
                                  row.nativeVersionExists ? QStringLiteral("1")
                                                          : QStringLiteral("0")};
        text += QLatin1Char('\n');
        for (const QString &field : fields) {
            if (&field != &fields[0])
                text += QLatin1Char(';');
            appendCsvField(text, field);
        }
    }
    return text + QLatin1Char('\n');
}

// A row's machines are handed on in pieces of this many, so that a row of every machine of
// a large fleet is never held as text whole.
constexpr size_t kNamesPerPiece = 4096;

Result<void> writeSoftware(json::Writer &writer, const SoftwareRollup &row,
                           const FleetRollup &rollup, const fs::WriteBytes &write)
{
    writer.beginObject();
    writer.key(u"bundleIdentifier");
    writer.stringOrNull(row.bundleIdentifier);
    writer.key(u"machineCount");
    writer.integer(row.machineCount);
    writer.key(u"machines");
    writer.beginArray();
    for (size_t index = 0; index < row.machines.size(); ++index) {
        writer.string(rollup.machineName(row.machines[index]));
        if ((index + 1) % kNamesPerPiece == 0) {
            if (auto written = writer.drain(write); !written)
                return written;
        }
    }
    writer.endArray();
    writer.key(u"name");
    writer.string(row.name);
    writer.key(u"nativeVersionExists");
    writer.boolean(row.nativeVersionExists);
    writer.key(u"status");
    writer.string(serializedName(row.status));
    writer.key(u"urgency");
    writer.string(serializedName(row.urgency));
    writer.key(u"vendor");
    writer.stringOrNull(row.vendor);
    writer.key(u"versions");
    writer.strings(row.versions);
    writer.endObject();
    return writer.drain(write);
}

// Keys in ascending order, indented, slashes escaped: the JSON report's form; written a row
// at a time.
Result<void> writeJsonRollup(const QList<SoftwareRollup> &rows, const FleetRollup &rollup,
                             const QDateTime &generatedAt, const fs::WriteBytes &write)
{
    json::Writer writer(json::Writer::Layout::indented, json::Writer::Slashes::escaped);
    writer.beginObject();
    writer.key(u"generatedAt");
    writer.string(isoDateText(generatedAt));
    writer.key(u"machineCount");
    writer.integer(rollup.machineCount());
    writer.key(u"software");
    writer.beginArray();
    for (const SoftwareRollup &row : rows) {
        if (auto written = writeSoftware(writer, row, rollup, write); !written)
            return written;
    }
    writer.endArray();
    writer.key(u"tool");
    writer.string(u"Archvane");
    writer.endObject();
    return write(writer.take());
}

// One software row per line, with the roll-up's time and machine count in each.
Result<void> writeNdjsonRollup(const QList<SoftwareRollup> &rows, const FleetRollup &rollup,
                               const QDateTime &generatedAt, const fs::WriteBytes &write)
{
    for (const SoftwareRollup &row : rows) {
        json::Writer writer;
        writer.beginObject();
        writer.key(u"generatedAt");
        writer.string(isoDateText(generatedAt));
        writer.key(u"machineCount");
        writer.integer(rollup.machineCount());
        writer.key(u"software");
        if (auto written = writeSoftware(writer, row, rollup, write); !written)
            return written;
        writer.key(u"tool");
        writer.string(u"Archvane");
        writer.endObject();
        QByteArray end = writer.take();
        end += '\n';
        if (auto written = write(end); !written)
            return written;
    }
    return {};
}

QString markdownRollup(const QList<SoftwareRollup> &rows, qsizetype machineCount)
{
    QString text = QStringLiteral("# Archvane-Flottenbericht\n\n");
    text += QStringLiteral("- Rechner: **%1**\n").arg(machineCount);
    text += QStringLiteral("- Software mit Handlungsbedarf: **%1**\n\n").arg(rows.size());
    if (rows.isEmpty())
        return text;
    text += QStringLiteral("| Software | Bundle-ID | Hersteller | Rechner | Versionen | Status | "
                           "Dringlichkeit | Native Version |\n");
    text += QStringLiteral("|---|---|---|---:|---|---|---|---|\n");
    for (const SoftwareRollup &row : rows) {
        const QString cells[] = {row.name,
                                 row.bundleIdentifier.value_or(kNone),
                                 row.vendor.value_or(kNone),
                                 QString::number(row.machineCount),
                                 row.versions.isEmpty() ? kNone : versionsText(row),
                                 displayLabel(row.status),
                                 title(row.urgency),
                                 row.nativeVersionExists ? QStringLiteral("ja")
                                                         : QStringLiteral("nein")};
        text += QLatin1Char('|');
        for (const QString &cell : cells)
            text += QLatin1Char(' ') + markdownText(cell) + QStringLiteral(" |");
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

bool rollupNamesMachines(ReportFormat format)
{
    return format.kind == ReportFormat::Kind::exported &&
           (format.exported == ExportFormat::json || format.exported == ExportFormat::ndjson);
}

Result<void> writeRollup(const QList<SoftwareRollup> &rows, const FleetRollup &rollup,
                         ReportFormat format, const fs::WriteBytes &write, std::optional<int> width,
                         const QDateTime &generatedAt)
{
    const qsizetype machineCount = rollup.machineCount();
    if (format.kind == ReportFormat::Kind::exported) {
        switch (format.exported) {
        case ExportFormat::csv:
            return write(csvRollup(rows).toUtf8());
        case ExportFormat::json:
            return writeJsonRollup(rows, rollup, generatedAt, write);
        case ExportFormat::markdown:
            return write(markdownRollup(rows, machineCount).toUtf8());
        case ExportFormat::ndjson:
            return writeNdjsonRollup(rows, rollup, generatedAt, write);
        }
    }
    return write(textRollup(rows, machineCount, width).toUtf8());
}

} // namespace archvane::cli
