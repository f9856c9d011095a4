#include "coordinator/scan_session.h"

#include "coordinator/result_list.h"
#include "coordinator/stored_scan_options.h"
#include "persistence/scan_cache_store.h"
#include "persistence/stability_logger.h"
#include "platform/strings.h"
#include "scan/damaged_items.h"
#include "scan/scan_engine.h"

#include <QCoreApplication>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QSet>

namespace archvane {
namespace {

// Runs work on the UI thread if the session still exists then. May be called from any
// thread: the guard is only read on the UI thread.
template <typename Work> void onUiThread(const QPointer<ScanSession> &guard, Work work)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, work = std::move(work)]() mutable {
            if (guard)
                work(*guard);
        },
        Qt::QueuedConnection);
}

// The packages of a folder scan beside the last scan's items, in place of the packages of an
// earlier folder scan. A package at the path of one of the scan's items is the same object
// (a bundle the scan found in a chosen folder): the scan's item wins, so it is listed and
// counted once.
QList<ScanItem> besideLastScan(const QList<ScanItem> &last, QList<ScanItem> packages)
{
    QList<ScanItem> items;
    items.reserve(last.size() + packages.size());
    QSet<QString> scannedPaths;
    for (const ScanItem &item : last) {
        if (item.kind != ItemKind::package) {
            items.append(item);
            scannedPaths.insert(item.path);
        }
    }
    for (ScanItem &package : packages) {
        if (!scannedPaths.contains(package.path))
            items.append(std::move(package));
    }
    sortForDisplay(items);
    return items;
}

} // namespace

ScanSession::ScanSession(ResultList &results, ScanCacheStore cacheStore, ScanSessionSetup setup,
                         QObject *parent)
    : QObject(parent), m_results(results), m_locations(std::move(setup.locations)),
      m_scan(std::move(setup.scan)), m_readCache(std::move(setup.readCache)),
      m_probeFullDiskAccess(std::move(setup.probeFullDiskAccess)),
      m_cacheStore(std::make_unique<const ScanCacheStore>(std::move(cacheStore))),
      m_logger(std::make_unique<StabilityLogger>())
{
    if (const std::optional<ScanOptions> stored = storedScanOptions()) {
        m_options = *stored;
        m_hasOwnOptions = true;
    }
    if (!m_readCache)
        m_readCache = [](const ScanCacheStore &store, std::stop_token stop) {
            return store.load(std::move(stop));
        };
    if (!m_scan)
        m_scan = [](const ScanOptions &options, const ScanLocations &locations,
                    std::stop_token stop, const ScanProgressCallback &progress) {
            return itemsShowingDamagedFiles(
                ScanEngine::scan(options, locations, std::move(stop), progress),
                !options.folders.isEmpty());
        };
    if (!m_probeFullDiskAccess)
        m_probeFullDiskAccess = probeFullDiskAccess;
    m_hasFullDiskAccess = m_probeFullDiskAccess();
}

ScanSession::~ScanSession()
{
    // The engine sees the stop before its next object; m_scanThread then joins it.
    if (m_scanTask)
        m_scanTask->cancel();
    // A result handed to the cache is on disk before the session (and so the app) is gone.
    ScanCacheStore::waitForBackgroundSaves();
}

void ScanSession::restoreCachedScan(std::function<void()> restored)
{
    if (!m_cacheStore->cacheURL()) {
        finishRestore(std::nullopt, restored);
        return;
    }
    setIsRestoring(true);
    const QPointer<ScanSession> guard(this);
    // The jthread's stop is requested when the session goes: the read then ends early, and
    // nothing is posted.
    m_restoreThread = std::jthread([store = *m_cacheStore, readCache = m_readCache, guard, restored,
                                    basis = m_results.basis()](std::stop_token stop) {
        std::optional<CachedScanSnapshot> snapshot = readCache(store, stop);
        if (stop.stop_requested())
            return;
        std::optional<Restored> read;
        if (snapshot)
            read = Restored{snapshot->options, snapshot->scannedAt,
                            PreparedResult::prepare(std::move(snapshot->items), basis)};
        onUiThread(guard, [read = std::move(read), restored](ScanSession &self) mutable {
            self.finishRestore(std::move(read), restored);
        });
    });
}

void ScanSession::finishRestore(std::optional<Restored> restored, const std::function<void()> &done)
{
    // A result that came while the file was read is newer than the file.
    if (restored && !m_hasScannedOnce) {
        m_results.adopt(std::move(restored->result));
        if (!m_hasOwnOptions) // a cache written before the options were stored
            setOptions(restored->options);
        setHasScannedOnce();
        setLastScanDate(restored->scannedAt);
        m_results.sanitizeSelection();
    }
    if (std::optional<ScanOptions> waiting = std::exchange(m_waitingFolderScan, std::nullopt)) {
        if (m_scanTask && !m_scanTask->isCancelled())
            runScan(*m_scanTask, *waiting);
        else
            finishScan(std::nullopt, *waiting); // cancelled before it began
    }
    if (done)
        done();
    setIsRestoring(false);
}

void ScanSession::adoptResult(const QList<ScanItem> &items, const QDateTime &resultDate)
{
    m_results.setItems(items);
    setHasScannedOnce();
    setLastScanDate(resultDate);
}

void ScanSession::setIsRestoring(bool restoring)
{
    if (m_isRestoring == restoring)
        return;
    m_isRestoring = restoring;
    Q_EMIT isRestoringChanged();
}

void ScanSession::setIsScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    Q_EMIT isScanningChanged();
}

void ScanSession::setProgress(const std::optional<ScanProgress> &progress)
{
    m_progress = progress;
    Q_EMIT progressChanged();
}

void ScanSession::setHasScannedOnce()
{
    if (m_hasScannedOnce)
        return;
    m_hasScannedOnce = true;
    Q_EMIT hasScannedOnceChanged();
}

void ScanSession::setLastScanDate(const QDateTime &date)
{
    if (m_lastScanDate == date)
        return;
    m_lastScanDate = date;
    Q_EMIT lastScanDateChanged();
}

void ScanSession::setHasFullDiskAccess(bool granted)
{
    if (m_hasFullDiskAccess == granted)
        return;
    m_hasFullDiskAccess = granted;
    Q_EMIT hasFullDiskAccessChanged();
}

void ScanSession::setOptions(const ScanOptions &options)
{
    m_options = options;
    m_options.folders.clear(); // a folder scan's folders are for that scan only
    m_hasOwnOptions = true;
    storeScanOptions(m_options);
    Q_EMIT optionsChanged();
}

void ScanSession::setScanTask(const std::optional<ScanTask> &task)
{
    if (m_scanTask == task)
        return;
    m_scanTask = task;
    Q_EMIT scanTaskChanged();
}

void ScanSession::startScan() { startScan(QStringList()); }

void ScanSession::startScan(const QStringList &folders)
{
    if (m_isScanning)
        return;
    logEvent(QStringLiteral("scan_start_requested"));
    setIsScanning(true);
    setProgress(ScanProgress{QT_TR_NOOP("Starte Scan …"), 0, 0});
    m_results.setSelection(std::nullopt);

    const ScanTask task;
    ScanOptions usedOptions = m_options;
    usedOptions.folders = folders;
    // A folder scan's packages go beside the last scan: while that is still being read, the
    // folder scan waits for it (the progress shows meanwhile).
    if (!folders.isEmpty() && m_isRestoring)
        m_waitingFolderScan = usedOptions;
    else
        runScan(task, usedOptions);
    setScanTask(task);
}

void ScanSession::runScan(const ScanTask &task, const ScanOptions &usedOptions)
{
    const QPointer<ScanSession> guard(this);
    const ScanProgressCallback reportProgress = [guard](const ScanProgress &progress) {
        onUiThread(guard, [progress](ScanSession &self) { self.setProgress(progress); });
    };
    // The engine runs on a thread of its own with copies of everything it needs; the finish
    // is queued behind the last progress report, so no progress arrives after it. The
    // previous scan's thread has ended or is just returning from its last post.
    if (m_scanThread.joinable())
        m_scanThread.join();
    m_scanThread = std::jthread([scan = m_scan, locations = m_locations, usedOptions, task,
                                 reportProgress, guard, basis = m_results.basis()]() mutable {
        QList<ScanItem> scanned = scan(usedOptions, locations, task.stopToken(), reportProgress);
        const bool folderScan = !usedOptions.folders.isEmpty();
        if (folderScan && !task.isCancelled() && !scanned.isEmpty()) {
            // The packages go beside the list as it is then, with what was written into it
            // meanwhile; the scan held no share of it.
            onUiThread(guard, [packages = std::move(scanned), usedOptions,
                               task](ScanSession &self) mutable {
                self.putBesideLastScan(std::move(packages), task, usedOptions);
            });
            return;
        }
        // What the views derive from the list is made here; a cancelled result is dropped.
        std::optional<PreparedResult> prepared;
        if (!task.isCancelled() && !folderScan)
            prepared = PreparedResult::prepare(std::move(scanned), basis);
        onUiThread(guard, [prepared = std::move(prepared), usedOptions](ScanSession &self) mutable {
            self.finishScan(std::move(prepared), usedOptions);
        });
    });
}

void ScanSession::putBesideLastScan(QList<ScanItem> packages, const ScanTask &task,
                                    const ScanOptions &usedOptions)
{
    if (task.isCancelled()) {
        finishScan(std::nullopt, usedOptions);
        return;
    }
    // Shared, not copied: the list is put together on a thread of its own, and compared there
    // with the list it replaces. Update results written until then wait for the share to go.
    PreparedResult::Basis basis = m_results.basis();
    basis.items = m_results.lendItems();
    const QPointer<ScanSession> guard(this);
    m_scanThread.join(); // it is returning from its post
    m_scanThread = std::jthread([packages = std::move(packages), usedOptions, task, guard,
                                 basis = std::move(basis)]() mutable {
        std::optional<PreparedResult> prepared;
        if (!task.isCancelled())
            prepared =
                PreparedResult::prepare(besideLastScan(*basis.items, std::move(packages)), basis);
        // The replaced list is still the result list's: its last share goes on the worker
        // the result list hands it to, not at the next scan's join on the UI thread.
        basis = {};
        onUiThread(guard, [prepared = std::move(prepared), usedOptions](ScanSession &self) mutable {
            self.finishScan(std::move(prepared), usedOptions);
        });
    });
}

void ScanSession::finishScan(std::optional<PreparedResult> scanned, const ScanOptions &usedOptions)
{
    if (m_scanTask && m_scanTask->isCancelled()) {
        setIsScanning(false);
        setProgress(std::nullopt);
        logEvent(QStringLiteral("scan_cancelled"));
    } else if (!scanned) {
        setIsScanning(false);
        setProgress(std::nullopt);
        logEvent(QStringLiteral("folder_scan_found_nothing"));
        Q_EMIT folderScanFoundNothing(usedOptions.folders);
    } else {
        const QDateTime scannedAt = QDateTime::currentDateTimeUtc();
        m_results.adopt(std::move(*scanned));
        setIsScanning(false);
        setProgress(std::nullopt);
        setHasScannedOnce();
        setLastScanDate(scannedAt);
        setHasFullDiskAccess(m_probeFullDiskAccess());
        logEvent(QStringLiteral("scan_completed"));
        m_cacheStore->saveInBackground(m_results.lendItems(), usedOptions, scannedAt,
                                       [guard = QPointer<ScanSession>(this)](const Error &error) {
                                           onUiThread(guard,
                                                      [reason = error.message](ScanSession &self) {
                                                          Q_EMIT self.scanNotSaved(reason);
                                                      });
                                       });
    }
    setScanTask(std::nullopt);
}

void ScanSession::logEvent(const QString &event)
{
    const QString none = QStringLiteral("none");
    const QMap<QString, QString> details{
        {QStringLiteral("items"), QString::number(m_results.items().size())},
        {QStringLiteral("filtered"), QString::number(m_results.filteredCount())},
        {QStringLiteral("statusFilter"), serializedName(m_results.statusFilter())},
        {QStringLiteral("kindFilter"),
         m_results.kindFilter() ? serializedName(*m_results.kindFilter()) : none},
        {QStringLiteral("vendorFilter"), m_results.vendorFilter().value_or(none)},
        {QStringLiteral("isScanning"),
         m_isScanning ? QStringLiteral("true") : QStringLiteral("false")},
    };
    m_logger->log(event, details);
}

} // namespace archvane
