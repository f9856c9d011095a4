#pragma once

#include "model/item_kind.h"
#include "model/scan_item.h"
#include "model/scan_options.h"
#include "platform/result.h"
#include "scan/file_inspection.h"
#include "scan/resolved_bundle.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <optional>

namespace archvane {

struct BundleWalk;

// One bundle folder as one item: property list, main executable, embedded executables
// that cannot run natively, size, signature and update channel. Always gives an item.
// The walk (when asked for) says which folders of the bundle could not be read.
ScanItem inspectBundle(const ScanVolume &volume, const ResolvedBundle &bundle, ItemKind kind,
                       BundleWalk *walk = nullptr);
// The same for a bundle not looked up yet.
ScanItem inspectBundle(const QString &bundle, ItemKind kind, const ScanLocations &locations = {});

// The architectures of the bundle's main executable, or why there are none.
Result<ArchitectureReport> mainExecutableArchitectures(const ResolvedBundle &bundle);

struct BundleWalk {
    qint64 size = 0;
    QStringList helpers; // bundle-relative paths of embedded executables needing Rosetta or worse
    std::optional<CompatibilityStatus> helperStatus; // needsRosetta or incompatible
    QByteArrayList unreadableFolders;                // the bundle's own folder or folders inside it
    QList<DamagedMachOFile> damagedFiles;            // the main executable or embedded ones

    bool operator==(const BundleWalk &) const = default;
};

// Adds up the visible regular files of the bundle folder (links neither followed nor
// counted) and analyses at most kMaxAnalysedMachOFiles Mach-O files, each through one
// open; the main executable is never its own helper, and files that resolving the bundle
// read already are not opened again.
inline constexpr int kMaxAnalysedMachOFiles = 4000;
BundleWalk walkBundle(const ResolvedBundle &bundle);

// The fixed German label of a category identifier, else the identifier made readable.
QString categoryLabel(const QString &identifier);

} // namespace archvane
