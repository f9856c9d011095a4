#pragma once

#include "model/scan_item.h"
#include "model/update_check_result.h"

#include <QUrl>

#include <functional>
#include <optional>

class QObject;

namespace archvane {

// Whether an item has an update channel that can be asked: the store or Sparkle.
bool offersUpdateCheck(const ScanItem &item);

// Checks one item for a newer version by its update channel: the store lookup for store
// apps, the appcast for Sparkle apps with an http(s) feed URL; every other item ends in noFeed
// without network access. Works on its own copy of the item; done runs later in the thread
// of context (never inside this call, never once context is gone) with upToDate,
// updateAvailable, noFeed or failed.
void checkForUpdate(const ScanItem &item, QObject *context,
                    std::function<void(UpdateCheckResult)> done);

// The feed address of a Sparkle item, when its text forms a valid http(s) URL.
std::optional<QUrl> sparkleFeed(const ScanItem &item);

} // namespace archvane
