#pragma once

#include "model/scan_item.h"
#include "model/scan_options.h"
#include "scan/candidate_discovery.h"
#include "scan/file_inspection.h"
#include "scan/rooted_path.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

namespace archvane {

// What one scan found, and what it could not look at.
struct ScanResult {
    QList<ScanItem> items; // sorted for display
    // Folders that are there but could not be opened or listed (a location, a folder below
    // it, a folder inside a bundle), in the order the scan met them, each once: what they
    // hold is missing from items.
    QStringList unreadableFolders;
    // Files that start like Mach-O but could not be read, in the order met: they are in no
    // item's figures (a bundle whose main executable is one is an item of status unknown).
    QList<DamagedMachOFile> damagedFiles;
    // Files the scan found but did not read (too large, or the read failed), each once: what
    // they would have said is missing (a bundle without its Info.plist is named by its folder).
    QList<UnreadFile> unreadFiles;
};

// How many threads inspect a scan's objects when the caller does not say: one per core, at
// most kMaxDefaultBundleWorkers (more gain little: the kernel's work for one process does
// not spread much further).
inline constexpr int kMaxDefaultBundleWorkers = 4;
int defaultBundleWorkers();

// Stable: by status, the most severe first (StatusOrdering::display); within a status by name,
// ignoring case, in the current locale's order.
void sortForDisplay(QList<ScanItem> &items);

// A whole scan in three phases: discover the candidates of the enabled groups, inspect
// them (each file opened once), assemble the items for display.
namespace ScanEngine {

using ProgressCallback = std::function<void(const ScanProgress &)>;
// Runs after every object with the number of objects finished so far.
using ObjectCallback = std::function<void(int completed)>;

// One complete scan on the caller's (background) thread; progress is reported from that
// thread, every 5 bundles and every 10 components. Of several objects that lead to the
// same link-resolved path only the first becomes an item, and the others are not opened.
// A stop request is seen at the start of each object: nothing new is started, the objects
// already started are finished, and the items until then are returned, sorted.
// With bundleWorkers above 1, that many threads inspect the objects (bundles, formulae,
// runtimes, components) at once; their items and the progress are still handed back in
// discovery order, so the result and the sequence of reports are those of one thread. With folders
// in the options, the scan is the one of those folders (scanFolders), walked by bundleWorkers
// threads.
ScanResult scan(const ScanOptions &options, const ScanLocations &locations, std::stop_token stop,
                const ProgressCallback &progress, const ObjectCallback &objectFinished = {},
                int bundleWorkers = defaultBundleWorkers());

} // namespace ScanEngine

} // namespace archvane
