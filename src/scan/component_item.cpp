/*
 * Turns one executable into a scan item, or into nothing when it cannot be opened or inspected.
 * The overload that takes a QString opens the path first and hands the open file to the other,
 * which inspects it and fills the item from the results. A damaged file yields no item and is
 * reported only through the caller's list.
 */
#include "scan/component_item.h"

#include "scan/file_inspection.h"
#include "scan/homebrew.h"

#include <QDateTime>
#include <QFileInfo>

namespace archvane {

std::optional<ScanItem> makeComponentItem(const QByteArray &path, ItemKind kind,
                                          const std::optional<QString> &label,
                                          const ResolvedFile &resolved,
                                          const ScanLocations &locations,
                                          QList<DamagedMachOFile> *damaged)
{
    if (!resolved.file)
        return std::nullopt;
    const auto inspection = inspectFile(*resolved.file);
    if (!inspection)
        return std::nullopt;
    if (inspection->damage) {
        if (damaged)
            damaged->append({displayPath(path), *inspection->damage, kind});
        return std::nullopt;
    }

    ScanItem item;
    item.path = displayPath(path);
    // Needs item.path set first; a label that is present wins even when empty.
    item.name = label.value_or(QFileInfo(item.path).fileName());
    item.kind = kind;
    item.architecture = inspection->architecture;
    item.status = inspection->status;
    item.vendor = inspection->signing.vendor;
    item.teamIdentifier = inspection->signing.teamIdentifier;
    // As the file was when opened: it is the one read.
    item.sizeOnDisk = resolved.file->size();
    item.lastModified = QDateTime::fromMSecsSinceEpoch(resolved.file->modifiedMSecs(), Qt::UTC);
    // Tests the resolved path, not the one shown: a link like /opt/homebrew/bin/tool lies outside
    // the Cellar that holds its target.
    item.updateSource = inNativeHomebrewCellar(locations.onSystem(displayPath(resolved.path)))
                            ? UpdateSource::homebrew
                            : inspection->updateSource;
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
    // Passes no damaged list, so callers cannot tell a damaged file from one that is not Mach-O.
    return makeComponentItem(native, kind, label, *resolved, locations);
}

} // namespace archvane
