#pragma once

#include "platform/read_only_file.h"
#include "scan/scan_options.h"

#include <QString>

#include <functional>
#include <optional>

namespace archvane {

// The path with every link in it resolved below the scan root (absolute link targets are
// taken below the root, so nothing leads out of the scanned volume), when something
// exists there. Nothing for a missing path, a dangling link or a loop of links.
// A path without links is confirmed in one lookup (the kernel's resolution of it).
std::optional<QString> resolveBelowRoot(const QString &path, const ScanLocations &locations);

// The same, looked up link by link without opening anything: for a path that is opened
// right after, so that finding it does not cost an open of its own.
std::optional<QString> resolveBelowRootLinkByLink(const QString &path,
                                                  const ScanLocations &locations);

// Where a path leads below the scan root, and the regular file there when it could be
// opened for reading (a folder, FIFO or unreadable file is found but not opened).
struct ResolvedFile {
    QString path; // link-free, below the root
    std::optional<ReadOnlyFile> file;
};

// Finds and opens what path leads to below the scan root: a path without links in one
// lookup that confirms and opens it; a path through links is resolved link by link and
// the file opened at its link-free path, so the file is opened once either way. Before
// each open, wanted (when given) is asked with the path about to be opened; when it
// declines, nothing is opened and nothing returned. Nothing when nothing is there.
using PathFilter = std::function<bool(const QString &path)>;
std::optional<ResolvedFile> openBelowRoot(const QString &path, const ScanLocations &locations,
                                          const PathFilter &wanted = {});

} // namespace archvane
