#pragma once

#include "model/item_kind.h"
#include "scan/scan_options.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace archvane {

// The folders of each location group, in list order (the order decides which of two
// duplicates survives). Fixed folders are taken below the scan root, the user's folders
// below the home folder; without a home folder those are left out.
QStringList applicationFolders(const ScanLocations &locations = {});
QStringList systemApplicationFolders(const ScanLocations &locations = {});
QStringList audioPluginFolders(const ScanLocations &locations = {});
QStringList extensionFolders(const ScanLocations &locations = {});
QStringList commandLineToolFolders(const ScanLocations &locations = {});
QStringList launchFolders(const ScanLocations &locations = {});

// Lower-case path extensions that make an entry a bundle of each group.
const QSet<QString> &applicationExtensions();
const QSet<QString> &audioPluginExtensions();
const QSet<QString> &extensionBundleExtensions();

// The kind of a bundle by its extension, as discovery lists it: application, audio
// plug-in or system extension; other for any other extension.
ItemKind bundleKindOf(const QString &path);

// Bundles are found down to this depth below a folder (its direct entries have depth 1).
inline constexpr int kMaxBundleSearchDepth = 5;

// Every visible entry below folder whose lower-cased extension is in extensions, in
// enumeration order. Matched bundles are not searched further; links are returned as found.
QStringList findBundles(const QString &folder, const QSet<QString> &extensions);

// The visible direct entries of folder that are not folders, in listing order.
QStringList listCommandLineTools(const QString &folder);

// The program a launch agent or daemon property list starts.
struct LaunchServiceProgram {
    QString path; // on this machine (below the scan root)
    ItemKind kind = ItemKind::launchService;
    QString label;

    bool operator==(const LaunchServiceProgram &) const = default;
};

// The program of one launch property list, or nothing when the list names none that
// counts (absolute, outside any application bundle, present on the volume).
std::optional<LaunchServiceProgram> readLaunchServiceProgram(const QString &propertyList,
                                                             const ScanLocations &locations = {});

// The programs of every launch property list, folder by folder, in listing order; the same
// program named by two lists is returned twice.
QList<LaunchServiceProgram> findLaunchServicePrograms(const ScanLocations &locations = {});

} // namespace archvane
