#pragma once

namespace archvane {

// Whether this process has Full Disk Access: on macOS the privacy database is readable
// (it is not opened). The concept exists only there; other systems report access granted.
bool probeFullDiskAccess();

} // namespace archvane
