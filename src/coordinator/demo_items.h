#pragma once

#include "model/scan_item.h"

#include <QList>

namespace archvane {

// The two demo items loaded by the launch argument "UITEST_SEED_DATA": an Intel-only and
// a native application of one vendor, which are not counterparts of each other.
QList<ScanItem> demoItems();

} // namespace archvane
