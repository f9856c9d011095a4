/*
 * Loads the report of one machine from a file and tells which machine it is of. The first bytes of
 * the file, not its name, decide between the inventory reader and the JSON reader. Both paths hand
 * their items to the same sink and end in reportOf, which supplies the name and the key. The file
 * is opened once, so the header check and the reading concern the same file.
 */
#include "persistence/machine_report.h"

#include "persistence/inventory.h"
#include "persistence/report_reader.h"
#include "platform/json_stream.h"
#include "platform/read_only_file.h"
#include "platform/strings.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace archvane {
namespace {

constexpr char kSqliteHeader[] = "SQLite format 3"; // with its NUL, the first 16 bytes

MachineReport reportOf(const QString &path, const std::optional<MachineIdentity> &machine)
{
    if (machine && !machine->key().isEmpty())
        return {machine->name(), machine->key()};
    const QFileInfo file(path);
    // Two links to one file get the same key this way. The canonical path is empty when the path
    // no longer resolves, and then the absolute path serves.
    const QString canonical = file.canonicalFilePath();
    return {file.completeBaseName(),
            QStringLiteral("file:") + (canonical.isEmpty() ? file.absoluteFilePath() : canonical)};
}

Error tooLarge() { return Error{QStringLiteral("larger than %1 bytes").arg(kMaxJsonReportBytes)}; }

} // namespace

Result<MachineReport> loadMachineReport(const QString &path, const ItemSink &take,
                                        ItemFields fields)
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
        Inventory read = std::move(*inventory);
        // No item is handed on before the whole inventory has been read without a fault.
        for (ScanItem &item : read.items)
            take(std::move(item));
        return reportOf(path, read.facts.scan.machine);
    }
    // Checked before anything is read: a sparse file can claim any size. The file may grow
    // while it is read, so the limit holds for what is read as well.
    if (file->size() > kMaxJsonReportBytes)
        return tooLarge();
    qint64 offset = 0;
    json::Stream stream([&](char *buffer, qint64 capacity) -> Result<qint64> {
        // Up to one byte past the limit may be asked for: after exactly 67108864 bytes a request
        // for one byte remains, and if that byte arrives, the offset exceeds the limit and the
        // report is refused.
        const qint64 read =
            file->readInto(offset, buffer, std::min(capacity, kMaxJsonReportBytes + 1 - offset));
        if (read < 0)
            return Error{QString::fromLocal8Bit(std::strerror(errno))};
        offset += read;
        if (offset > kMaxJsonReportBytes)
            return tooLarge();
        return read;
    });
    const auto report = readJsonReport(stream, take, fields);
    if (!report)
        return report.error();
    return reportOf(path, report->machine);
}

} // namespace archvane
