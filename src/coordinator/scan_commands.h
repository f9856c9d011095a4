#pragma once

#include "model/scan_options.h"

#include <QString>

namespace archvane {

// The scan lifecycle as the views drive it (the scan session does the work). Each returns at
// once: scans, log writes and cache saves run off the UI thread.
class ScanCommands {
public:
    // Starts a scan of the current options unless one is running.
    virtual void startScan() = 0;
    // Which location groups the next scan covers.
    virtual void setOptions(const ScanOptions &options) = 0;
    // Writes one stability-log event with the current filter context.
    virtual void logEvent(const QString &event) = 0;

protected:
    ~ScanCommands() = default;
};

} // namespace archvane
