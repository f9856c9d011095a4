#pragma once

#include "scan/scan_options.h"

#include <QString>

#include <optional>

namespace archvane {

// The path with every link in it resolved below the scan root (absolute link targets are
// taken below the root, so nothing leads out of the scanned volume), when something
// exists there. Nothing for a missing path, a dangling link or a loop of links.
std::optional<QString> resolveBelowRoot(const QString &path, const ScanLocations &locations);

} // namespace archvane
