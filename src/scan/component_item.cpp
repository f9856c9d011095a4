#include "scan/component_item.h"

#include "platform/file_system.h"
#include "scan/code_signature.h"
#include "scan/macho_reader.h"

#include <QFileInfo>

namespace archvane {

std::optional<ScanItem> makeComponentItem(const QString &path, ItemKind kind,
                                          const std::optional<QString> &label,
                                          const ResolvedFile &resolved)
{
    if (!resolved.file || !hasMachOMagic(*resolved.file))
        return std::nullopt;
    const ArchitectureReport report = analyzeExecutable(*resolved.file);
    if (!report.isMachO)
        return std::nullopt;
    const SigningInfo signing = readSigningInfo(*resolved.file);

    ScanItem item;
    item.name = label.value_or(QFileInfo(path).fileName());
    item.path = path;
    item.kind = kind;
    item.architecture = report;
    item.status = deriveStatus(report.architectures, true);
    item.vendor = signing.vendor;
    item.teamIdentifier = signing.teamIdentifier;
    if (const auto values = fs::resourceValues(resolved.path)) {
        item.sizeOnDisk = values->fileSize;
        item.lastModified = values->modificationDate;
    }
    item.updateSource = signing.isSigned ? UpdateSource::developerID : UpdateSource::unsigned_;
    return item;
}

std::optional<ScanItem> makeComponentItem(const QString &path, ItemKind kind,
                                          const std::optional<QString> &label,
                                          const ScanLocations &locations)
{
    const auto resolved = openBelowRoot(path, locations);
    if (!resolved)
        return std::nullopt;
    return makeComponentItem(path, kind, label, *resolved);
}

} // namespace archvane
