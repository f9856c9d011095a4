#pragma once

#include "platform/folder_handle.h"
#include "scan/rooted_path.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QVariantMap>

#include <optional>
#include <sys/stat.h>

namespace archvane {

// One bundle candidate, looked up once: where it is below the scan root, its folder open,
// its property list and its main executable, opened. The header analysis, the signature
// reader and the walk all read from this value, so no path is resolved and no file opened
// a second time.
struct ResolvedBundle {
    QByteArray path;                        // as found
    std::optional<QByteArray> location;     // link-free below the root; none when nothing is there
    std::optional<struct stat> attributes;  // of location
    std::optional<fs::FolderHandle> folder; // open when location is a folder that can be read
    // Contents/Info.plist, else Info.plist (of the wrapped bundle of an iPhone or iPad app);
    // empty when none.
    QVariantMap info;
    // The main executable of a folder (see resolveExecutable); a candidate that is a plain
    // file (Foo.vst3) has no contents, and its own signature stands for it here.
    std::optional<ResolvedFile> executable;
    // The property-list files read without a link inside the bundle (paths relative to
    // location), each with whether it starts with a Mach-O magic: the walk takes that
    // answer instead of opening them again.
    QList<std::pair<QByteArray, bool>> magicOfReadFiles;

    bool isFolder() const { return attributes && S_ISDIR(attributes->st_mode); }
};

// Looks up the bundle at path (native, absolute) on the volume.
ResolvedBundle resolveBundle(const ScanVolume &volume, const QByteArray &path);
// The same from what a lookup of path already found (none when nothing is there).
ResolvedBundle resolveBundle(const ScanVolume &volume, const QByteArray &path,
                             std::optional<fs::FolderHandle::Found> found);

// Contents/Info.plist, else Info.plist (any form); empty when neither is a dictionary.
QVariantMap readInfoPlist(const ScanVolume &volume, const QByteArray &bundle);

// The main executable: the one CFBundleExecutable names (in Contents/MacOS, else at the
// top), else the first entry of Contents/MacOS, else the first Mach-O file at the top.
// It comes with its links resolved below the scan root, and open when it is a regular file.
std::optional<ResolvedFile> resolveExecutable(const ScanVolume &volume, const QByteArray &bundle,
                                              const fs::FolderHandle &folder,
                                              const QVariantMap &info);

} // namespace archvane
