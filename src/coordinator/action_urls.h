#pragma once

#include "model/scan_item.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace archvane {

// The terminal application of macOS.
inline constexpr const char *kTerminalApplicationPath =
    "/System/Applications/Utilities/Terminal.app";

// The store's search for the item's name: the store application on macOS, the store's web
// page elsewhere. Nothing when no valid address can be formed. Both searches put their
// terms into the query as one encoded value (platform/query_value.h).
std::optional<QUrl> appStoreSearchUrl(const ScanItem &item);

// A web search for "<vendor> <name> Apple Silicon macOS" (the vendor only when present).
std::optional<QUrl> nativeVersionSearchUrl(const ScanItem &item);

// The Full Disk Access pane of the system settings.
std::optional<QUrl> fullDiskAccessSettingsUrl();

} // namespace archvane
