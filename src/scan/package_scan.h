#pragma once

#include "model/item_kind.h"
#include "model/scan_item.h"
#include "model/scan_options.h"
#include "platform/folder_handle.h"
#include "scan/file_inspection.h"
#include "scan/package_metadata.h"
#include "scan/scan_engine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stop_token>

namespace archvane {

// One Mach-O file met by a folder walk, as inspectFile saw it.
struct FoundMachOFile {
    QByteArray path; // native, link-free
    FileInspection inspection;

    bool operator==(const FoundMachOFile &) const = default;
};

// Whether the folder at path (native, link-free, on the volume) is a bundle: its name has
// the extension of one (those discovery knows, and those of bundles inside bundles), or it
// holds Contents/Info.plist.
bool isBundleFolder(const ScanVolume &volume, const QByteArray &path);

// What a folder holds: its Mach-O files, and the size of all its regular files walked.
struct FolderMachOFiles {
    QList<FoundMachOFile> files;
    qint64 size = 0; // bytes
};
// The Mach-O files below the open folder at path (by their first bytes, whatever their
// names), in walk order, and the size of all files there, added up as a bundle's. Hidden
// entries are walked too (.venv, node_modules/.pnpm), except .git folders and the folder
// excluded (absolute, when given); links are never followed, so nothing outside the folder
// is read. Each folder below that could not be listed is appended to unreadable, each file
// that starts like Mach-O but cannot be read to damaged (it is not in the list).
FolderMachOFiles findMachOFiles(const fs::FolderHandle &folder, const QByteArray &path,
                                QByteArrayList *unreadable = nullptr,
                                QList<DamagedMachOFile> *damaged = nullptr,
                                const std::optional<QByteArray> &excluded = std::nullopt);

// The item of a package whose Mach-O files are files (not empty), taken in path order:
// status the worst of theirs (StatusOrdering::packageFile), architectures those of the first file
// with that status, and as rosettaHelpers the paths (relative to folder) of the files that cannot
// run natively. Vendor, team and update source come from that file's signature.
ScanItem packageItem(const QByteArray &folder, const PackageIdentity &identity, ItemKind kind,
                     QList<FoundMachOFile> files);

// Walks each folder (a path of the scanned system, taken below the scan root) for Mach-O
// files and groups them by the package they belong to: a Homebrew keg at or below the
// folder is one package, shown as a scan of the Mac shows the formula (an older keg folded
// into the one in use when both are walked); a file right in a generic code folder of an
// install prefix (/usr/local/bin) is a package of its own; else the nearest of: a folder with a
// package.json, a folder with a .gemspec (or an installed gem's specification), a bundle
// folder (its Info.plist), a Python distribution's top-level folder (named by its
// .dist-info or .egg-info record); else the file's own folder. One item per package, sorted
// for display, the folders that could not be read and the damaged Mach-O files; a folder given
// twice or inside another given one is walked with that one. Progress: once before the walk, every
// 100 files (without a total: the walk finds the files as it goes), and "Fertig" with the number of
// files; a stop request is seen between entries. With workers above 1, that many threads walk
// and read each folder (several of its folders at a time); the result is that of one thread,
// and the file counts are reported from the walking threads, one report at a time.
ScanResult scanFolders(const QStringList &folders, const ScanLocations &locations,
                       std::stop_token stop = {}, const ScanProgressCallback &progress = {},
                       int workers = 1);

} // namespace archvane
