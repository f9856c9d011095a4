#pragma once

#include "model/item_kind.h"
#include "model/scan_item.h"
#include "scan/scan_options.h"

#include <QString>

#include <optional>

namespace archvane {

// A single executable (command-line tool, launch-service program) as an item. The file
// is analysed at its link-resolved path; the item keeps the path and name as given
// (or the label). Nothing when the file is not Mach-O.
std::optional<ScanItem> makeComponentItem(const QString &path, ItemKind kind,
                                          const std::optional<QString> &label,
                                          const ScanLocations &locations = {});

} // namespace archvane
