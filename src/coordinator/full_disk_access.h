#pragma once

#include <functional>

namespace archvane {

// Whether this process has Full Disk Access: on macOS the privacy database is readable
// (it is not opened). The concept exists only there; other systems report access granted.
bool probeFullDiskAccess();

// The test a scan session runs; tests give their own answers.
using FullDiskAccessProbe = std::function<bool()>;

} // namespace archvane
