/*
 * Maps each export form to its names, its menu label and the function that produces its bytes. One
 * constant table holds all of this, and the functions below are lookups in it. Lookup is by
 * position, so a row must stand at the index that equals its enumeration value, which is checked
 * when the code is compiled.
 */
#include "persistence/report_formats.h"

#include "persistence/report_export.h"

#include <array>

namespace archvane {
namespace {

constexpr std::array<ExportFormatRow, 4> kExportFormats{{
    {ExportFormat::csv, "csv", "csv", QT_TR_NOOP("Als CSV exportieren …"),
     [](const QList<ScanItem> &items, const ScanContext &context) -> std::optional<QByteArray> {
         // This text form always yields a value; the optional return type is there because all
         // rows share one signature.
         return csvReport(items, context).toUtf8();
     }},
    {ExportFormat::json, "json", "json", QT_TR_NOOP("Als JSON exportieren …"),
     [](const QList<ScanItem> &items, const ScanContext &context) {
         return jsonReport(items, context);
     }},
    {ExportFormat::markdown, "md", "md", QT_TR_NOOP("Als Markdown-Bericht …"),
     [](const QList<ScanItem> &items, const ScanContext &context) -> std::optional<QByteArray> {
         // No locale is passed, so the date line and the sorting follow the default QLocale.
         return markdownReport(items, context).toUtf8();
     }},
    {ExportFormat::ndjson, "ndjson", "ndjson", QT_TR_NOOP("Als NDJSON exportieren …"),
     [](const QList<ScanItem> &items, const ScanContext &context) -> std::optional<QByteArray> {
         return ndjsonReport(items, context);
     }},
}};
// A row's place is its form's value.
static_assert([] {
    for (size_t i = 0; i < kExportFormats.size(); ++i) {
        // Swapping two rows, or reordering ExportFormat without the table, stops the build here.
        if (kExportFormats[i].format != static_cast<ExportFormat>(i))
            return false;
    }
    return true;
}());

} // namespace

// The span refers to the constant table, so it stays valid for the whole run.
std::span<const ExportFormatRow> exportFormats() { return kExportFormats; }

const ExportFormatRow &exportFormatRow(ExportFormat format)
{
    // A value outside the table, 4 or higher, makes at() throw instead of reading past the end.
    return kExportFormats.at(static_cast<size_t>(format));
}

QString defaultExportName(ExportFormat format)
{
    return QStringLiteral("rosetta-bericht.") + QLatin1String(exportFormatRow(format).extension);
}

std::optional<QByteArray> exportBytes(const QList<ScanItem> &items, ExportFormat format,
                                      const ScanContext &context)
{
    return exportFormatRow(format).write(items, context);
}

} // namespace archvane
