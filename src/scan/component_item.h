#pragma once

#include "model/item_kind.h"
#include "model/scan_item.h"
#include "model/scan_options.h"
#include "scan/file_inspection.h"
#include "scan/rooted_path.h"

#include <QString>

#include <optional>

namespace archvane {

// A single executable (command-line tool, launch-service program) as an item, read from
// the file it resolves to (see ScanVolume::openFile) on the volume of locations; the item
// keeps the path (native) and name as given (or the label). A file that resolves into the
// native Homebrew's Cellar there is updated by Homebrew. Nothing when the file is not
// Mach-O; nothing either when it starts like Mach-O but cannot be read, and then it is
// appended to damaged.
std::optional<ScanItem> makeComponentItem(const QByteArray &path, ItemKind kind,
                                          const std::optional<QString> &label,
                                          const ResolvedFile &resolved,
                                          const ScanLocations &locations,
                                          QList<DamagedMachOFile> *damaged = nullptr);
// The same for a path not looked up yet.
std::optional<ScanItem> makeComponentItem(const QString &path, ItemKind kind,
                                          const std::optional<QString> &label,
                                          const ScanLocations &locations = {});

} // namespace archvane
