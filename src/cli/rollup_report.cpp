#include "cli/rollup_report.h"

#include "model/scan_item_json.h"
#include "persistence/report_export.h"
#include "platform/json.h"
#include "platform/strings.h"

namespace archvane::cli {
namespace {

const QString kNone = QStringLiteral("\u2014");

QString versionsText(const SoftwareRollup &row) { return row.versions.join(QStringLiteral(", ")); }

QString textRollup(const QList<SoftwareRollup> &rows, qsizetype machineCount)
{
    QList<QStringList> table{{localized("Software"), localized("Bundle-ID"),
                              localized("Hersteller"), localized("Rechner"), localized("Versionen"),
                              localized("Status"), localized("Dringlichkeit"),
                              localized("Native Version")}};
    for (const SoftwareRollup &row : rows) {
        table.append({row.name, row.bundleIdentifier.value_or(kNone), row.vendor.value_or(kNone),
                      QString::number(row.machines.size()),
                      row.versions.isEmpty() ? kNone : versionsText(row), displayLabel(row.status),
                      title(row.urgency),
                      row.nativeVersionExists ? localized("ja") : localized("nein")});
    }
    return alignedTable(table) + QLatin1Char('\n') +
           localized("Rechner: %1", QString::number(machineCount)) + QStringLiteral("  \u00b7  ") +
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
                                  QString::number(row.machines.size()),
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

void writeSoftware(json::Writer &writer, const SoftwareRollup &row)
{
    writer.beginObject();
    writer.key(u"bundleIdentifier");
    writer.stringOrNull(row.bundleIdentifier);
    writer.key(u"machineCount");
    writer.integer(row.machines.size());
    writer.key(u"machines");
    writer.strings(row.machines);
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
}

// Keys in ascending order, indented, slashes escaped: the JSON report's form.
QByteArray jsonRollup(const QList<SoftwareRollup> &rows, qsizetype machineCount,
                      const QDateTime &generatedAt)
{
    json::Writer writer(json::Writer::Layout::indented, json::Writer::Slashes::escaped);
    writer.beginObject();
    writer.key(u"generatedAt");
    writer.string(isoDateText(generatedAt));
    writer.key(u"machineCount");
    writer.integer(machineCount);
    writer.key(u"software");
    writer.beginArray();
    for (const SoftwareRollup &row : rows)
        writeSoftware(writer, row);
    writer.endArray();
    writer.key(u"tool");
    writer.string(u"Archvane");
    writer.endObject();
    return writer.take();
}

// One software row per line, with the roll-up's time and machine count in each.
QByteArray ndjsonRollup(const QList<SoftwareRollup> &rows, qsizetype machineCount,
                        const QDateTime &generatedAt)
{
    QByteArray lines;
    for (const SoftwareRollup &row : rows) {
        json::Writer writer;
        writer.beginObject();
        writer.key(u"generatedAt");
        writer.string(isoDateText(generatedAt));
        writer.key(u"machineCount");
        writer.integer(machineCount);
        writer.key(u"software");
        writeSoftware(writer, row);
        writer.key(u"tool");
        writer.string(u"Archvane");
        writer.endObject();
        lines += writer.take();
        lines += '\n';
    }
    return lines;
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
                                 QString::number(row.machines.size()),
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

QByteArray renderRollup(const QList<SoftwareRollup> &rows, qsizetype machineCount,
                        ReportFormat format, const QDateTime &generatedAt)
{
    if (format.kind == ReportFormat::Kind::exported) {
        switch (format.exported) {
        case ExportFormat::csv:
            return csvRollup(rows).toUtf8();
        case ExportFormat::json:
            return jsonRollup(rows, machineCount, generatedAt);
        case ExportFormat::markdown:
            return markdownRollup(rows, machineCount).toUtf8();
        case ExportFormat::ndjson:
            return ndjsonRollup(rows, machineCount, generatedAt);
        }
    }
    return textRollup(rows, machineCount).toUtf8();
}

} // namespace archvane::cli
