#pragma once

#include "support/temp_dir.h"

#include <QString>

namespace archvane::test {

// A character device that behaves like /dev/null ("null") or /dev/full ("full"). For root,
// who could replace the machine's own, a twin made with mknod in the folder; for everyone
// else the machine's own, which they cannot replace. Empty when root may not make nodes.
QString deviceNode(const TempDir &dir, const char *name);

} // namespace archvane::test
