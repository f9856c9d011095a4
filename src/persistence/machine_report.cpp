#include "persistence/machine_report.h"

#include "persistence/inventory.h"
#include "persistence/report_reader.h"
#include "platform/json_reader.h"
#include "platform/read_only_file.h"
#include "platform/strings.h"

#include <QFileInfo>

namespace archvane {
namespace {

constexpr char kSqliteHeader[] = "SQLite format 3"; // with its NUL, the first 16 bytes

MachineReport reportOf(const QString &path, const std::optional<MachineIdentity> &machine,
                       QList<ScanItem> items)
{
    if (machine && !machine->key().isEmpty())
        return {machine->name(), machine->key(), std::move(items)};
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    return {file.completeBaseName(),
            QStringLiteral("file:") + (canonical.isEmpty() ? file.absoluteFilePath() : canonical),
            std::move(items)};
}

} // namespace

Result<MachineReport> loadMachineReport(const QString &path)
{
    const auto file = ReadOnlyFile::open(path);
    if (!file)
        return Error{localized("lässt sich nicht als gewöhnliche Datei öffnen")};
    const auto header = file->readAt(0, sizeof kSqliteHeader);
    if (!header)
        return Error{localized("nicht lesbar")};
    if (*header == QByteArray(kSqliteHeader, sizeof kSqliteHeader)) {
        auto inventory = readInventory(*file);
        if (!inventory)
            return inventory.error();
        return reportOf(path, inventory->facts.scan.machine, std::move(inventory->items));
    }
    const auto document = file->readToEnd(kMaxJsonReportBytes, json::kPadding);
    if (!document)
        return document.error();
    auto report = readJsonReport(*document);
    if (!report)
        return report.error();
    return reportOf(path, report->machine, std::move(report->items));
}

} // namespace archvane
