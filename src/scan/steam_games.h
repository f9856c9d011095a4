#pragma once

#include "scan/rooted_path.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace archvane {

// What a Steam library's app manifest says about one installed game.
struct SteamManifest {
    QString name;       // the store's name of the game
    QString installDir; // its folder in steamapps/common

    bool operator==(const SteamManifest &) const = default;
};

// The manifests are read whole up to this size; anything larger is not one.
inline constexpr qsizetype kMaxSteamManifestSize = 256 * 1024;

// The top-level "name" and "installdir" of an appmanifest_*.acf text (quoted keys and
// values in nested braces); nothing when either is missing or empty, or the text is broken
// (an unterminated string, unbalanced braces) or larger than kMaxSteamManifestSize.
std::optional<SteamManifest> parseSteamManifest(QByteArrayView text);

// The libraries a steamapps/libraryfolders.vdf text names, as the Mac sees their folders
// (absolute paths only, each once, at most kMaxSteamLibraries); nothing when the text is
// broken or larger than kMaxSteamManifestSize.
inline constexpr qsizetype kMaxSteamLibraries = 64;
QStringList parseSteamLibraryFolders(QByteArrayView text);

// The game names of a library's steamapps folder (native, on the volume) by install folder,
// from its appmanifest_*.acf files; manifests that cannot be read are passed over.
QHash<QString, QString> steamGameNames(const ScanVolume &volume, const QByteArray &steamapps);

// The game folders (steamapps/common, on the volume) of the further libraries that the Steam
// libraries among folders list in their steamapps/libraryfolders.vdf, read like a manifest;
// each once, none of folders. A library's path is mapped into the volume, so one outside it
// is looked for below its root, and a library that is not there has no games.
QStringList furtherSteamGameFolders(const ScanVolume &volume, const QStringList &folders);

} // namespace archvane
