#pragma once

#include "model/item_kind.h"
#include "model/scan_item.h"
#include "scan/scan_options.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

namespace archvane {

// What discovery found for one scan, in discovery order.
struct BundleCandidate {
    QString path;
    ItemKind kind = ItemKind::application;

    bool operator==(const BundleCandidate &) const = default;
};
struct ComponentCandidate {
    QString path;
    ItemKind kind = ItemKind::commandLineTool;
    std::optional<QString> label; // a launch service's label; none for tools

    bool operator==(const ComponentCandidate &) const = default;
};
struct ScanCandidates {
    QList<BundleCandidate> bundles;
    QList<ComponentCandidate> components;
};

// Asks discovery for every enabled group: applications, system applications, audio
// plug-ins, extension bundles, then command-line tools and launch-service programs.
ScanCandidates discoverCandidates(const ScanOptions &options, const ScanLocations &locations);

// Stable: incompatible, needs Rosetta, unknown, native; within a status by name, ignoring
// case, in the current locale's order.
void sortForDisplay(QList<ScanItem> &items);

class ScanEngine {
public:
    using ProgressCallback = std::function<void(const ScanProgress &)>;
    // Runs after every object with the number of objects finished so far.
    using ObjectCallback = std::function<void(int completed)>;

    // One complete scan on the caller's (background) thread; progress is reported from
    // that thread, every 5 bundles and every 10 components. Of several objects that lead
    // to the same link-resolved path only the first becomes an item. A stop request is
    // seen at the start of each object; the items finished until then are returned, sorted.
    static QList<ScanItem> scan(const ScanOptions &options, const ScanLocations &locations,
                                std::stop_token stop, const ProgressCallback &progress);
    static QList<ScanItem> scan(const ScanOptions &options, const ScanLocations &locations,
                                std::stop_token stop, const ProgressCallback &progress,
                                const ObjectCallback &objectFinished);
};

} // namespace archvane
