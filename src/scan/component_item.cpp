#include "scan/component_item.h"

#include "platform/file_system.h"
#include "scan/code_signature.h"
#include "scan/macho_reader.h"
#include "scan/rooted_path.h"

#include <QFileInfo>

namespace archvane {

std::optional<ScanItem> makeComponentItem(const QString &path, ItemKind kind,
                                          const std::optional<QString> &label,
                                          const ScanLocations &locations)
{
    const auto resolved = resolveBelowRoot(path, locations);
    if (!resolved || !hasMachOMagic(*resolved))
        return std::nullopt;
    const ArchitectureReport report = analyzeExecutable(*resolved);
    if (!report.isMachO)
        return std::nullopt;
    const SigningInfo signing = readSigningInfo(*resolved, locations);

    ScanItem item;
    item.name = label.value_or(QFileInfo(path).fileName());
    item.path = path;
    item.kind = kind;
    item.architecture = report;
    item.status = deriveStatus(report.architectures, true);
    item.vendor = signing.vendor;
    item.teamIdentifier = signing.teamIdentifier;
    if (const auto values = fs::resourceValues(*resolved)) {
        item.sizeOnDisk = values->fileSize;
        item.lastModified = values->modificationDate;
    }
    item.updateSource = signing.isSigned ? UpdateSource::developerID : UpdateSource::unsigned_;
    return item;
}

} // namespace archvane
