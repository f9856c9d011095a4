#pragma once

#include "platform/file_system.h"
#include "scan/rooted_path.h"
#include "scan/scan_options.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace archvane {

// One bundle candidate, looked up once: where it is below the scan root, its property list
// and its main executable, opened. The header analysis, the signature reader and the walk
// all read from this value, so no path is resolved and no file opened a second time.
struct ResolvedBundle {
    QString path;                             // as found
    std::optional<QString> location;          // resolved below the root; none when nothing is there
    std::optional<fs::ResourceValues> values; // of location
    QVariantMap info; // Contents/Info.plist, else Info.plist; empty when none
    // The main executable of a folder (see resolveExecutable); a candidate that is a plain
    // file (Foo.vst3) has no contents, and its own signature stands for it here.
    std::optional<ResolvedFile> executable;
    // The property-list files read, each with whether it starts with a Mach-O magic: the
    // walk takes that answer instead of opening them again.
    QHash<QString, bool> magicOfReadFiles;

    bool isFolder() const { return values && values->isDirectory; }
};

// Looks up the bundle at path (resolveBelowRoot gives the location).
ResolvedBundle resolveBundle(const QString &path, const ScanLocations &locations = {});
// The same from a location already looked up (none when nothing is there).
ResolvedBundle resolveBundle(const QString &path, const std::optional<QString> &location,
                             const ScanLocations &locations);

// Contents/Info.plist, else Info.plist (XML or binary); empty when neither is a dictionary.
QVariantMap readInfoPlist(const QString &bundle);

// The main executable: the one CFBundleExecutable names (in Contents/MacOS, else at the
// top), else the first entry of Contents/MacOS, else the first Mach-O file at the top.
// It comes with its links resolved below the scan root, and open when it is a regular file.
std::optional<ResolvedFile> resolveExecutable(const QString &bundle, const QVariantMap &info,
                                              const ScanLocations &locations = {});

} // namespace archvane
