#pragma once

#include "model/architecture.h"

#include <QString>

namespace archvane {

// Cheap pre-test: do the first four bytes look like any Mach-O or universal magic,
// in either byte order? Reads at most 4 bytes.
bool hasMachOMagic(const QString &path);

// Reads the header (or the universal architecture table) and lists the architectures.
// Never fails: anything unreadable or unrecognised gives ArchitectureReport::notMachO().
ArchitectureReport analyzeExecutable(const QString &path);

} // namespace archvane
