#pragma once

#include "scan/rooted_path.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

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

// The game names of a library's steamapps folder (native, on the volume) by install folder,
// from its appmanifest_*.acf files; manifests that cannot be read are passed over.
QHash<QString, QString> steamGameNames(const ScanVolume &volume, const QByteArray &steamapps);

} // namespace archvane
