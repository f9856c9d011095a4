#pragma once

#include "model/scan_item.h"

#include <QList>

namespace archvane {

// Equal texts of different items (versions, makers, teams, owners, categories) and equal
// slice lists held once. A scan reads each item's from its own files, so without this every
// item of a maker holds its own copy of the maker's name. Nothing an item says changes.
void shareRepeatedValues(QList<ScanItem> &items);

} // namespace archvane
