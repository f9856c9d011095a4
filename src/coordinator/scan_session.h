#pragma once

#include "coordinator/full_disk_access.h"
#include "coordinator/prepared_result.h"
#include "coordinator/scan_commands.h"
#include "coordinator/scan_task.h"
#include "model/scan_item.h"
#include "model/scan_options.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

namespace archvane {

class ResultList;
// Of the persistence layer, which the views that read the session do not see.
class ScanCacheStore;
struct CachedScanSnapshot;
class StabilityLogger;

// Runs one scan on the calling (background) thread; the default is the scan engine.
using ScanFunction = std::function<QList<ScanItem>(const ScanOptions &, const ScanLocations &,
                                                   std::stop_token, const ScanProgressCallback &)>;

// Reads the cached scan on the restore's thread; nothing once the stop is requested (the
// session is going away). The default is the store's load.
using CacheReader =
    std::function<std::optional<CachedScanSnapshot>(const ScanCacheStore &, std::stop_token)>;

// What a scan session works with besides the result list and the cache store.
struct ScanSessionSetup {
    // Where scans look: "/" and the user's home, or a mounted volume.
    ScanLocations locations;
    ScanFunction scan;                       // empty: the scan engine
    CacheReader readCache;                   // empty: the cache store's load
    FullDiskAccessProbe probeFullDiskAccess; // empty: the system's test
};

// The life of a scan result, on the UI thread: restoring the cached scan, running one scan
// at a time on a thread of its own with a copy of the options, taking its result into the
// result list and the cache, and the stability log with the list's filter context. The
// Full Disk Access probe runs at construction and after every finished scan. The cache is
// read and a scan's result prepared (PreparedResult) on their own threads; the UI thread
// only swaps the prepared list in.
class ScanSession : public QObject, public ScanCommands {
    Q_OBJECT

public:
    // The result list must outlive the session. The options are read from the settings here.
    ScanSession(ResultList &results, ScanCacheStore cacheStore, ScanSessionSetup setup = {},
                QObject *parent = nullptr);
    // A running scan is told to stop and waited for; its result and late progress are dropped;
    // a read of the cache is stopped. Saves of earlier results into the cache are finished
    // first.
    ~ScanSession() override;

    bool isScanning() const { return m_isScanning; }
    // The cached scan is being read; its result is not in the list yet.
    bool isRestoring() const { return m_isRestoring; }
    const std::optional<ScanProgress> &progress() const { return m_progress; }
    bool hasScannedOnce() const { return m_hasScannedOnce; }
    const std::optional<QDateTime> &lastScanDate() const { return m_lastScanDate; }
    bool hasFullDiskAccess() const { return m_hasFullDiskAccess; }
    const ScanOptions &options() const { return m_options; }
    // Also stored in the settings, for the next start.
    void setOptions(const ScanOptions &options) override;
    const std::optional<ScanTask> &scanTask() const { return m_scanTask; }
    const ScanCacheStore &cacheStore() const { return *m_cacheStore; }
    const ScanLocations &locations() const { return m_locations; }
    const StabilityLogger &logger() const { return *m_logger; }

    // Reads the cache file on a thread of its own and returns at once; isRestoring() holds
    // until then. Back on the UI thread, a usable file's scan is taken into the list (unless a
    // result came meanwhile: a finished scan or the demo data), and its options only when
    // the user has none stored and set none meanwhile; else nothing changes. Then restored()
    // runs, and isRestoring() goes false. Without a cache file all this happens before the
    // call returns.
    void restoreCachedScan(std::function<void()> restored = {});
    // A cancelled scan keeps the previous result and the cache.
    void startScan() override;
    // The same for a scan of the folders (paths of the scanned system) instead of the fixed
    // locations; the options keep no folders, so the next startScan looks at the fixed
    // locations again. Its packages go beside the items of the last scan, replacing only
    // those of an earlier folder scan, and the cache keeps both. A folder scan that finds
    // nothing leaves the list and the cache as they were and emits folderScanFoundNothing.
    void startScan(const QStringList &folders);
    // A result that did not come from a scan (the demo data): shown as the last result,
    // not cached.
    void adoptResult(const QList<ScanItem> &items, const QDateTime &resultDate);
    void logEvent(const QString &event) override;

Q_SIGNALS:
    void isScanningChanged();
    void isRestoringChanged();
    void progressChanged();
    void hasScannedOnceChanged();
    void lastScanDateChanged();
    void hasFullDiskAccessChanged();
    void optionsChanged();
    void scanTaskChanged();
    void folderScanFoundNothing(const QStringList &folders);
    // The last scan's result could not be stored in the cache, for this reason.
    void scanNotSaved(const QString &reason);

private:
    // The cached scan without its items, which arrive prepared.
    struct Restored {
        ScanOptions options;
        QDateTime scannedAt;
        PreparedResult result;
    };
    void finishRestore(std::optional<Restored> restored, const std::function<void()> &done);
    // No result: the scan was cancelled, or a folder scan found nothing.
    void runScan(const ScanTask &task, const ScanOptions &usedOptions);
    // The second half of a folder scan that found packages, on a thread of its own.
    void putBesideLastScan(QList<ScanItem> packages, const ScanTask &task,
                           const ScanOptions &usedOptions);
    void finishScan(std::optional<PreparedResult> scanned, const ScanOptions &usedOptions);
    void setIsScanning(bool scanning);
    void setIsRestoring(bool restoring);
    void setProgress(const std::optional<ScanProgress> &progress);
    void setHasScannedOnce();
    void setLastScanDate(const QDateTime &date);
    void setHasFullDiskAccess(bool granted);
    void setScanTask(const std::optional<ScanTask> &task);

    ResultList &m_results;
    ScanLocations m_locations;
    ScanFunction m_scan;
    CacheReader m_readCache;
    FullDiskAccessProbe m_probeFullDiskAccess;

    bool m_isScanning = false;
    bool m_isRestoring = false;
    std::optional<ScanProgress> m_progress;
    bool m_hasScannedOnce = false;
    std::optional<QDateTime> m_lastScanDate;
    bool m_hasFullDiskAccess = false;
    ScanOptions m_options;
    // The user's own options are known (stored, or set since the start): the cache's
    // options no longer replace them.
    bool m_hasOwnOptions = false;
    std::optional<ScanTask> m_scanTask;
    // A folder scan started while the last scan was read; it runs once that is in the list.
    std::optional<ScanOptions> m_waitingFolderScan;
    std::unique_ptr<const ScanCacheStore> m_cacheStore;
    std::unique_ptr<StabilityLogger> m_logger;

    // Last, so they are joined before anything else goes away.
    std::jthread m_restoreThread;
    std::jthread m_scanThread;
};

} // namespace archvane
