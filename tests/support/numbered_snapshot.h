#pragma once

#include "persistence/scan_cache_store.h"

namespace archvane::test {

// A large snapshot (about 300 KB once stored) that differs in every item from the one
// of any other generation; the crash tests save these one after another.
CachedScanSnapshot numberedSnapshot(int generation);

// The generation a stored snapshot was made as, from its time; nothing for other snapshots.
std::optional<int> snapshotGeneration(const CachedScanSnapshot &snapshot);

} // namespace archvane::test
