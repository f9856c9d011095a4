#pragma once

#include "model/scan_item.h"

#include <functional>

namespace archvane::cli {

// Runs the update check of every store and Sparkle item, at most kMaxRunningUpdateChecks
// at a time, and waits for all of them in an event loop, writing each result into its item;
// other items keep theirs.
// progress gets the number of finished checks and their total after each one.
void runUpdateChecks(QList<ScanItem> &items,
                     const std::function<void(int completed, int total)> &progress);

} // namespace archvane::cli
