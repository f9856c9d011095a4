#pragma once

#include "model/item_kind.h"
#include "model/scan_item.h"
#include "scan/scan_options.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace archvane {

// One bundle folder as one item: property list, main executable, embedded executables
// that cannot run natively, size, signature and update channel. Always gives an item.
ScanItem inspectBundle(const QString &bundle, ItemKind kind, const ScanLocations &locations = {});

// Contents/Info.plist, else Info.plist (XML or binary); empty when neither is a dictionary.
QVariantMap readInfoPlist(const QString &bundle);

// The main executable: the one CFBundleExecutable names (in Contents/MacOS, else at the
// top), else the first entry of Contents/MacOS, else the first Mach-O file at the top.
// The path comes with its links resolved below the scan root, ready to be read.
std::optional<QString> resolveExecutable(const QString &bundle, const QVariantMap &info,
                                         const ScanLocations &locations = {});

struct BundleWalk {
    qint64 size = 0;
    QStringList helpers; // bundle-relative paths of embedded executables needing Rosetta or worse
    std::optional<CompatibilityStatus> helperStatus; // needsRosetta or incompatible

    bool operator==(const BundleWalk &) const = default;
};

// Adds up the visible regular files (links neither followed nor counted) and analyses
// at most kMaxAnalysedMachOFiles Mach-O files; the main executable is never its own helper.
inline constexpr int kMaxAnalysedMachOFiles = 4000;
BundleWalk walkBundle(const QString &bundle, const std::optional<QString> &mainExecutable,
                      const ScanLocations &locations = {});

// "Contents/Helpers/Agent" for a file below the bundle; else the file's last component.
QString relativePath(const QString &file, const QString &bundle);

// The fixed German label of a category identifier, else the identifier made readable.
QString categoryLabel(const QString &identifier);

} // namespace archvane
