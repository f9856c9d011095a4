#pragma once

#include "model/item_kind.h"
#include "model/scan_options.h"
#include "scan/homebrew.h"
#include "scan/rooted_path.h"
#include "scan/runtimes.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <optional>

namespace archvane {

// What discovery found for one scan, in discovery order; paths are native (the file
// system's bytes).
struct BundleCandidate {
    QByteArray path;
    ItemKind kind = ItemKind::application;
    // The name a store's records give it, in place of the bundle's own (a Steam game's).
    std::optional<QString> name{};

    bool operator==(const BundleCandidate &) const = default;
};
struct ComponentCandidate {
    QByteArray path;
    ItemKind kind = ItemKind::commandLineTool;
    std::optional<QString> label; // a launch service's label; none for tools
    bool onOtherHalf = false;     // a launch service's program on the other half of a split disk
    // For a tool its listing showed as a regular file: its path without links.
    QByteArray linkFreePath{};

    bool operator==(const ComponentCandidate &) const = default;
};
struct ScanCandidates {
    QList<BundleCandidate> bundles;
    QList<HomebrewKeg> formulae; // of the Homebrew under /usr/local, with the tools
    QList<RuntimeFolder> runtimes;
    QList<ComponentCandidate> components;
    QByteArrayList unreadableFolders; // in the order met
};

// Asks discovery for every enabled group: applications, system applications, audio
// plug-ins, extension bundles, then the formulae of an Intel Homebrew, command-line tools
// and launch-service programs.
// On one half of a split disk, otherHalf is the other half, where a launch service's
// program is looked for when it is not on this one.
// With threads above 1, that many threads walk the groups' folders at once (one folder by
// one thread); what they find is put together in the order one thread would find it.
ScanCandidates discoverCandidates(const ScanOptions &options, const ScanVolume &volume,
                                  const ScanVolume *otherHalf = nullptr, int threads = 1);

} // namespace archvane
