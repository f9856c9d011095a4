#pragma once

#include "model/scan_item.h"
#include "scan/scan_engine.h"

#include <QList>

namespace archvane {

// The items of a scan with the Mach-O files it could not read shown among them, sorted for
// display: a file inside an item's folder (a bundle's executable or helper, a keg's or a
// package's file) is named in that item's damage, the first with its reason and the others
// counted; any other file is an item of its own, of status unknown, with the reader's
// reason. Those of a folder scan are packages, so that the next folder scan replaces them.
QList<ScanItem> itemsShowingDamagedFiles(ScanResult result, bool folderScan);

} // namespace archvane
