/*
 * Makes a scan item from a single executable file that is not a bundle. The path overload opens
 * the file on the scan volume and passes it on; the other reads architecture, signature, size and
 * date from that one open file. Anything that is not a Mach-O file gives no item.
 */
#include "scan/component_item.h"

#include "scan/code_signature.h"
#include "scan/macho_reader.h"

#include <QDateTime>
#include <QFileInfo>

namespace archvane {

std::optional<ScanItem> makeComponentItem(const QByteArray &path, ItemKind kind,
                                          const std::optional<QString> &label,
                                          const ResolvedFile &resolved)
{
    if (!resolved.file || !hasMachOMagic(*resolved.file))
        return std::nullopt;
    const ArchitectureReport report = analyzeExecutable(*resolved.file);
    // The magic alone is not enough: a file that begins like Mach-O may still turn out not to be
    // one when analysed.
    if (!report.isMachO)
        return std::nullopt;
    const SigningInfo signing = readSigningInfo(*resolved.file);

    ScanItem item;
    // The item shows the path asked for, not the one it resolved to.
    item.path = displayPath(path);
    item.name = label.value_or(QFileInfo(item.path).fileName());
    item.kind = kind;
    item.architecture = report;
    item.status = deriveStatus(report.architectures, true);
    item.vendor = signing.vendor;
    item.teamIdentifier = signing.teamIdentifier;
    // As the file was when opened: it is the one read.
    item.sizeOnDisk = resolved.file->size();
    item.lastModified = QDateTime::fromMSecsSinceEpoch(resolved.file->modifiedMSecs(), Qt::UTC);
    item.updateSource = signing.isSigned ? UpdateSource::developerID : UpdateSource::unsigned_;
    return item;
}

std::optional<ScanItem> makeComponentItem(const QString &path, ItemKind kind,
                                          const std::optional<QString> &label,
                                          const ScanLocations &locations)
{
    const QByteArray native = nativePath(path);
    const auto resolved = ScanVolume(locations).openFile(native);
    if (!resolved)
        return std::nullopt;
    return makeComponentItem(native, kind, label, *resolved);
}

} // namespace archvane
