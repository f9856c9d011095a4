#include "coordinator/scan_coordinator.h"

#include "coordinator/demo_items.h"
#include "coordinator/full_disk_access.h"
#include "platform/strings.h"
#include "scan/scan_engine.h"

#include <QMap>
#include <QMetaObject>
#include <QPointer>

namespace archvane {
namespace {

const QString kSeedArgument = QStringLiteral("UITEST_SEED_DATA");
const QString kAutomateFilterArgument = QStringLiteral("UITEST_AUTOMATE_PROGRAM_FILTER");

// Runs work on the UI thread if the coordinator still exists then. May be called from
// any thread: the guard is only read on the UI thread.
template <typename Work> void onUiThread(const QPointer<ScanCoordinator> &guard, Work work)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, work = std::move(work)]() mutable {
            if (guard)
                work(*guard);
        },
        Qt::QueuedConnection);
}

} // namespace

ScanCoordinator::ScanCoordinator(ScanCacheStore cacheStore, PlatformActions &actions,
                                 ScanCoordinatorSetup setup, QObject *parent)
    : QObject(parent), m_actions(actions), m_locations(std::move(setup.locations)),
      m_launchArguments(std::move(setup.launchArguments)), m_scan(std::move(setup.scan)),
      m_systemInfo(SystemInfo::current()), m_hasFullDiskAccess(probeFullDiskAccess()),
      m_cacheStore(std::move(cacheStore)), m_logger(std::make_unique<StabilityLogger>())
{
    if (!m_scan)
        m_scan = [](const ScanOptions &options, const ScanLocations &locations,
                    std::stop_token stop, const ScanProgressCallback &progress) {
            return ScanEngine::scan(options, locations, std::move(stop), progress);
        };
    restoreCachedScan();
    logEvent(QStringLiteral("coordinator_init"));
}

ScanCoordinator::~ScanCoordinator()
{
    // The engine sees the stop before its next object; m_scanThread then joins it.
    if (m_scanTask)
        m_scanTask->cancel();
}

void ScanCoordinator::restoreCachedScan()
{
    const std::optional<CachedScanSnapshot> snapshot = m_cacheStore.load();
    if (!snapshot)
        return;
    setItems(snapshot->items);
    setOptions(snapshot->options);
    setHasScannedOnce();
    setLastScanDate(snapshot->scannedAt);
    sanitizeSelection();
}

void ScanCoordinator::setItems(const QList<ScanItem> &items)
{
    bool sameDerivation = true;
    if (m_items != items) {
        sameDerivation = ItemIndex::servesBoth(m_items, items);
        m_items = items;
        invalidate(sameDerivation ? DerivedInput::itemFields : DerivedInput::itemsDerivation);
        Q_EMIT itemsChanged();
    }
    // The keys depend only on fields that the index compares: when those are unchanged
    // (an update-check result), rebuilding them would give the same set.
    if (!sameDerivation)
        recomputeNativeCounterparts();
    sanitizeSelection();
}

void ScanCoordinator::setIsScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    Q_EMIT isScanningChanged();
}

void ScanCoordinator::setProgress(const std::optional<ScanProgress> &progress)
{
    m_progress = progress;
    Q_EMIT progressChanged();
}

void ScanCoordinator::setHasScannedOnce()
{
    if (m_hasScannedOnce)
        return;
    m_hasScannedOnce = true;
    Q_EMIT hasScannedOnceChanged();
}

void ScanCoordinator::setLastScanDate(const QDateTime &date)
{
    if (m_lastScanDate == date)
        return;
    m_lastScanDate = date;
    Q_EMIT lastScanDateChanged();
}

void ScanCoordinator::setHasFullDiskAccess(bool granted)
{
    if (m_hasFullDiskAccess == granted)
        return;
    m_hasFullDiskAccess = granted;
    Q_EMIT hasFullDiskAccessChanged();
}

void ScanCoordinator::setOptions(const ScanOptions &options)
{
    m_options = options;
    Q_EMIT optionsChanged();
}

void ScanCoordinator::setScanTask(const std::optional<ScanTask> &task)
{
    if (m_scanTask == task)
        return;
    m_scanTask = task;
    Q_EMIT scanTaskChanged();
}

void ScanCoordinator::setSelection(const std::optional<QUuid> &id)
{
    if (m_selection == id)
        return;
    m_selection = id;
    Q_EMIT selectionChanged();
}

void ScanCoordinator::startScan()
{
    if (m_isScanning)
        return;
    logEvent(QStringLiteral("scan_start_requested"));
    setIsScanning(true);
    setProgress(ScanProgress{localized("Starte Scan …"), 0, 0});
    setSelection(std::nullopt);

    const ScanTask task;
    const ScanOptions usedOptions = m_options;
    const QPointer<ScanCoordinator> guard(this);
    const ScanProgressCallback reportProgress = [guard](const ScanProgress &progress) {
        onUiThread(guard, [progress](ScanCoordinator &self) { self.setProgress(progress); });
    };
    // The engine runs on a thread of its own with copies of everything it needs; the finish
    // is queued behind the last progress report, so no progress arrives after it. The
    // previous scan's thread has ended or is just returning from its last post.
    if (m_scanThread.joinable())
        m_scanThread.join();
    m_scanThread = std::jthread([scan = m_scan, locations = m_locations, usedOptions, task,
                                 reportProgress, guard] {
        QList<ScanItem> scanned = scan(usedOptions, locations, task.stopToken(), reportProgress);
        onUiThread(guard, [scanned = std::move(scanned), usedOptions](ScanCoordinator &self) {
            self.finishScan(scanned, usedOptions);
        });
    });
    setScanTask(task);
}

void ScanCoordinator::finishScan(QList<ScanItem> scanned, const ScanOptions &usedOptions)
{
    if (m_scanTask && m_scanTask->isCancelled()) {
        setIsScanning(false);
        setProgress(std::nullopt);
        logEvent(QStringLiteral("scan_cancelled"));
    } else {
        const QDateTime scannedAt = QDateTime::currentDateTimeUtc();
        setItems(scanned);
        setIsScanning(false);
        setProgress(std::nullopt);
        setHasScannedOnce();
        setLastScanDate(scannedAt);
        setHasFullDiskAccess(probeFullDiskAccess());
        logEvent(QStringLiteral("scan_completed"));
        m_cacheStore.saveInBackground(m_items, usedOptions, scannedAt);
    }
    setScanTask(std::nullopt);
}

void ScanCoordinator::logEvent(const QString &event)
{
    const QString none = QStringLiteral("none");
    const QMap<QString, QString> details{
        {QStringLiteral("event"), event},
        {QStringLiteral("items"), QString::number(m_items.size())},
        {QStringLiteral("filtered"), QString::number(filteredCount())},
        {QStringLiteral("statusFilter"), serializedName(m_statusFilter)},
        {QStringLiteral("kindFilter"), m_kindFilter ? serializedName(*m_kindFilter) : none},
        {QStringLiteral("vendorFilter"), m_vendorFilter.value_or(none)},
        {QStringLiteral("isScanning"),
         m_isScanning ? QStringLiteral("true") : QStringLiteral("false")},
    };
    m_logger->log(event, details);
}

void ScanCoordinator::loadUITestSeedIfRequested()
{
    if (!m_launchArguments.contains(kSeedArgument))
        return;
    setItems(demoItems());
    setHasScannedOnce();
    setLastScanDate(QDateTime::currentDateTimeUtc());
    logEvent(QStringLiteral("ui_test_seed_loaded"));
    if (!m_launchArguments.contains(kAutomateFilterArgument))
        return;

    setSelection(m_items.isEmpty() ? std::nullopt : std::optional(m_items.first().id));
    setKindFilter(ItemKind::application);
    logEvent(QStringLiteral("kind_filter_changed"));
    setStatusFilter(StatusFilter::all);
    logEvent(QStringLiteral("status_filter_changed"));
    setKindFilter(std::nullopt);
    logEvent(QStringLiteral("kind_filter_changed"));
    logEvent(QStringLiteral("ui_test_program_filter_completed"));
}

void ScanCoordinator::recomputeNativeCounterparts()
{
    NativeCounterparts rebuilt = NativeCounterparts::fromItems(m_items);
    const bool changed = rebuilt.keys() != m_counterparts.keys();
    m_counterparts = std::move(rebuilt);
    if (changed) {
        invalidate(DerivedInput::itemsDerivation);
        Q_EMIT nativeCounterpartKeysChanged();
    }
}

bool ScanCoordinator::hasNativeCounterpart(const ScanItem &item) const
{
    return m_counterparts.hasNativeCounterpart(item);
}

Recommendation ScanCoordinator::recommendation(const ScanItem &item) const
{
    return m_counterparts.recommendation(item);
}

} // namespace archvane
