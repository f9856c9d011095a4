#pragma once

#include "model/scan_options.h"

#include <optional>

namespace archvane {

// The user's scan options in the application's settings, so they are known as soon as the
// process starts, before the cached scan has been read. The folders of a folder scan are
// never stored: they belong to that scan only.
std::optional<ScanOptions> storedScanOptions(); // none: never stored (a first start)
void storeScanOptions(const ScanOptions &options);

} // namespace archvane
