#pragma once

#include "model/scan_item.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace archvane {

// The terminal application of macOS.
inline constexpr const char *kTerminalApplicationPath =
    "/System/Applications/Utilities/Terminal.app";

// A query value with every character outside the URL query set percent-encoded as UTF-8.
// Letters, digits, "-._~", the sub-delimiters (so "&", "+" and "=" too), ":", "@", "/"
// and "?" stay as they are; a space becomes %20.
QString encodeQueryValue(const QString &value);

// The store's search for the item's name: the store application on macOS, the store's
// web page elsewhere. Nothing when no valid address can be formed.
std::optional<QUrl> appStoreSearchUrl(const ScanItem &item);

// A web search for "<vendor> <name> Apple Silicon macOS" (the vendor only when present).
std::optional<QUrl> nativeVersionSearchUrl(const ScanItem &item);

// The Full Disk Access pane of the system settings.
std::optional<QUrl> fullDiskAccessSettingsUrl();

} // namespace archvane
