#pragma once

#include "model/item_kind.h"
#include "model/location_groups.h"
#include "model/scan_options.h"
#include "scan/rooted_path.h"

#include <QByteArrayList>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace archvane {

// The home folders a scan searches: every visible folder under /Users of the volume but
// Shared with allUsers, else the one home folder (if any).
QStringList homeFolders(const ScanLocations &locations);

// The folders of a location group, in list order (the order decides which of two
// duplicates survives). Fixed folders are taken below the scan root, the user's folders
// below each home folder in turn; without a home folder those are left out.
QStringList locationFolders(const LocationGroup &group, const ScanLocations &locations = {});
// The same for the group's tool folders and its driver folders.
QStringList toolFolders(const LocationGroup &group, const ScanLocations &locations = {});
QStringList driverFolders(const LocationGroup &group, const ScanLocations &locations = {});

// The kind of a bundle of the runtimes group by its extension: a Java runtime is a runtime,
// a game an application, a driver, input method or plug-in an extension.
ItemKind runtimeBundleKind(const QByteArray &path);

// The lower-case path extensions that make an entry a bundle of a group.
QSet<QString> bundleExtensions(const LocationGroup &group);

// The kind of a bundle by its extension, as discovery lists it: that of the first bundle
// group whose extensions hold it; other for any other extension.
ItemKind bundleKindOf(const QString &path);

// Bundles are found down to this depth below a folder (its direct entries have depth 1).
inline constexpr int kMaxBundleSearchDepth = 5;

// The folders a discovery could not read are added to unreadable (when given): a folder
// that is there but cannot be opened or listed. Missing folders are no fault. Paths found
// are native (the file system's bytes) and full.

// Every visible entry below folder whose lower-cased extension is in extensions, in
// enumeration order. Matched bundles are not searched further; links are returned as found.
// The regular files met on the way (outside bundles, no links) go to files when given.
QByteArrayList findBundles(const ScanVolume &volume, const QString &folder,
                           const QSet<QString> &extensions, QByteArrayList *unreadable = nullptr,
                           QByteArrayList *files = nullptr);

// A direct entry of a tool folder: its path as listed and, for a regular file (no link), the
// same file's path without links (the folder's own links resolved), so that it takes no
// lookup to tell whether another path already led there.
struct ListedTool {
    QByteArray path;
    QByteArray linkFreePath; // empty for a link or anything else that is no regular file

    bool operator==(const ListedTool &) const = default;
};

// The visible direct entries of folder that are not folders, in listing order.
QList<ListedTool> listCommandLineTools(const ScanVolume &volume, const QString &folder,
                                       QByteArrayList *unreadable = nullptr);

// The program a launch agent or daemon property list starts.
struct LaunchServiceProgram {
    QString path; // on this machine (below the scan root, or the other half's)
    ItemKind kind = ItemKind::launchService;
    QString label;
    bool onOtherHalf = false; // found on the other half of a split disk

    bool operator==(const LaunchServiceProgram &) const = default;
};

// The program of one launch property list, or nothing when the list names none that
// counts (absolute, present on the volume or, on a split
// disk, on its other half: a daemon on the Data volume may start a program of the System
// volume). The list itself is read on the volume, a link in its path followed inside it.
std::optional<LaunchServiceProgram> readLaunchServiceProgram(const ScanVolume &volume,
                                                             const QByteArray &propertyList,
                                                             const ScanVolume *otherHalf = nullptr);

// Every visible direct entry of a folder of launch property lists, in listing order.
QByteArrayList listLaunchPropertyLists(const ScanVolume &volume, const QString &folder,
                                       QByteArrayList *unreadable = nullptr);

// The programs of every launch property list in folders, folder by folder, in listing order;
// the same program named by two lists is returned twice.
QList<LaunchServiceProgram> findLaunchServicePrograms(const ScanVolume &volume,
                                                      const QStringList &folders,
                                                      QByteArrayList *unreadable = nullptr,
                                                      const ScanVolume *otherHalf = nullptr);

} // namespace archvane
