#pragma once

#include "model/scan_item.h"
#include "persistence/scan_context.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <span>

namespace archvane {

// The file forms of a whole scan result: what the app's export menu offers and what the
// CLI's --format writes besides its own forms.
enum class ExportFormat { csv, json, markdown, ndjson };

// One form: adding one is a row in exportFormats() and its writer.
struct ExportFormatRow {
    ExportFormat format;
    const char *name;      // --format of the CLI
    const char *extension; // of the file, without the dot
    const char *menuLabel; // the export menu's entry; a localisation key
    // The report's bytes in the current locale; nothing only when the writer fails.
    std::optional<QByteArray> (*write)(const QList<ScanItem> &items, const ScanContext &context);
};

// In the export menu's order.
std::span<const ExportFormatRow> exportFormats();
const ExportFormatRow &exportFormatRow(ExportFormat format);

// The name the save panel offers: "rosetta-bericht" with the form's extension.
QString defaultExportName(ExportFormat format);
std::optional<QByteArray> exportBytes(const QList<ScanItem> &items, ExportFormat format,
                                      const ScanContext &context);

} // namespace archvane
