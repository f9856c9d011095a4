#pragma once

#include "coordinator/item_actions.h"
#include "coordinator/platform_actions.h"
#include "coordinator/result_list.h"
#include "coordinator/scan_session.h"
#include "coordinator/scan_task.h"
#include "coordinator/update_checks.h"
#include "model/recommendation.h"
#include "model/scan_item.h"
#include "model/scan_options.h"
#include "model/status_filter.h"
#include "model/urgency.h"
#include "persistence/report_formats.h"
#include "persistence/scan_cache_store.h"
#include "persistence/stability_logger.h"
#include "scan/system_info.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace archvane {

// What a coordinator is started with besides its collaborators: where scans look, the
// scan and the Full Disk Access probe (both replaceable for tests), and the launch
// arguments, in which "UITEST_SEED_DATA" and "UITEST_AUTOMATE_PROGRAM_FILTER" are looked for.
struct ScanCoordinatorSetup : ScanSessionSetup {
    QStringList launchArguments = QCoreApplication::arguments();
};

// The one central state object of the application, on the UI thread: the face that the
// views read and call. Views read its properties, are told of changes through the NOTIFY
// signals (only real changes notify, except progress and options, which notify on every
// assignment) and call its operations. The work is done by its parts, each on its own:
//   ResultList    the items with the filter, search and selection state, the
//                 native-counterpart keys and every list and count derived from them;
//   ScanSession   the scan lifecycle, the cache restore and save, the stability log and
//                 the Full Disk Access probe;
//   UpdateChecks  the update checks of store and Sparkle items;
//   ItemActions   the platform actions and the exports;
// and the demo data of "UITEST_SEED_DATA" (demo_seed.h).
class ScanCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<archvane::ScanItem> items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool isRestoring READ isRestoring NOTIFY isRestoringChanged)
    Q_PROPERTY(std::optional<archvane::ScanProgress> progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool hasScannedOnce READ hasScannedOnce NOTIFY hasScannedOnceChanged)
    Q_PROPERTY(std::optional<QDateTime> lastScanDate READ lastScanDate NOTIFY lastScanDateChanged)
    Q_PROPERTY(archvane::SystemInfo systemInfo READ systemInfo CONSTANT)
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess NOTIFY hasFullDiskAccessChanged)
    Q_PROPERTY(archvane::StatusFilter statusFilter READ statusFilter WRITE setStatusFilter NOTIFY
                   statusFilterChanged)
    Q_PROPERTY(std::optional<archvane::ItemKind> kindFilter READ kindFilter WRITE setKindFilter
                   NOTIFY kindFilterChanged)
    Q_PROPERTY(std::optional<QString> vendorFilter READ vendorFilter WRITE setVendorFilter NOTIFY
                   vendorFilterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(
        std::optional<QUuid> selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(archvane::ScanOptions options READ options WRITE setOptions NOTIFY optionsChanged)
    Q_PROPERTY(std::optional<archvane::ScanTask> scanTask READ scanTask NOTIFY scanTaskChanged)
    Q_PROPERTY(QSet<QString> nativeCounterpartKeys READ nativeCounterpartKeys NOTIFY
                   nativeCounterpartKeysChanged)

public:
    // Probes the system it describes (this machine, or the Mac of the volume below the scan
    // root) and starts reading the cached scan: the window can show at once. When the file
    // has been read (isRestoring() false) its scan is in the list if the file was usable,
    // and "coordinator_init" has been logged. The actions must outlive the coordinator.
    ScanCoordinator(ScanCacheStore cacheStore, PlatformActions &actions,
                    ScanCoordinatorSetup setup = {}, QObject *parent = nullptr);
    // A running scan is told to stop and waited for; its result and late progress are dropped.
    ~ScanCoordinator() override = default;

    // Stored state.
    const QList<ScanItem> &items() const { return m_results.items(); }
    void setItems(const QList<ScanItem> &items) { m_results.setItems(items); }
    bool isScanning() const { return m_session.isScanning(); }
    bool isRestoring() const { return m_session.isRestoring(); }
    const std::optional<ScanProgress> &progress() const { return m_session.progress(); }
    bool hasScannedOnce() const { return m_session.hasScannedOnce(); }
    const std::optional<QDateTime> &lastScanDate() const { return m_session.lastScanDate(); }
    const SystemInfo &systemInfo() const { return m_systemInfo; }
    bool hasFullDiskAccess() const { return m_session.hasFullDiskAccess(); }
    StatusFilter statusFilter() const { return m_results.statusFilter(); }
    void setStatusFilter(StatusFilter filter) { m_results.setStatusFilter(filter); }
    const std::optional<ItemKind> &kindFilter() const { return m_results.kindFilter(); }
    void setKindFilter(std::optional<ItemKind> kind) { m_results.setKindFilter(kind); }
    const std::optional<QString> &vendorFilter() const { return m_results.vendorFilter(); }
    void setVendorFilter(const std::optional<QString> &vendor)
    {
        m_results.setVendorFilter(vendor);
    }
    const QString &searchText() const { return m_results.searchText(); }
    void setSearchText(const QString &text) { m_results.setSearchText(text); }
    const std::optional<QUuid> &selection() const { return m_results.selection(); }
    void setSelection(const std::optional<QUuid> &id) { m_results.setSelection(id); }
    const ScanOptions &options() const { return m_session.options(); }
    void setOptions(const ScanOptions &options) { m_session.setOptions(options); }
    const std::optional<ScanTask> &scanTask() const { return m_session.scanTask(); }
    const ScanCacheStore &cacheStore() const { return m_session.cacheStore(); }
    // Where scans look; the views show paths as the scanned system sees them.
    const ScanLocations &locations() const { return m_session.locations(); }
    StabilityLogger &logger() { return m_session.logger(); }
    QSet<QString> nativeCounterpartKeys() const { return m_results.nativeCounterpartKeys(); }

    // Scanning and its events.
    void startScan() { m_session.startScan(); }
    // Asks for folders and scans them for the native code of packages (unless a scan runs
    // or the chooser was cancelled).
    void scanFolders();
    void logEvent(const QString &event) { m_session.logEvent(event); }
    void loadUITestSeedIfRequested();

    // Native counterparts and advice.
    void recomputeNativeCounterparts() { m_results.recomputeNativeCounterparts(); }
    bool hasNativeCounterpart(const ScanItem &item) const
    {
        return m_results.hasNativeCounterpart(item);
    }
    Recommendation recommendation(const ScanItem &item) const
    {
        return m_results.recommendation(item);
    }

    // The derived lists and counts (ResultList).
    const QList<ScanItem> &filteredItems() const { return m_results.filteredItems(); }
    qsizetype filteredCount() const { return m_results.filteredCount(); }
    const ScanItem &filteredItemAt(qsizetype row) const { return m_results.filteredItemAt(row); }
    VisibleRows visibleRows() const { return m_results.visibleRows(); }
    std::optional<ScanItem> selectedItem() const { return m_results.selectedItem(); }
    const QList<ScanItem> &statusFilteredItems() const { return m_results.statusFilteredItems(); }
    int statusFilterCount(StatusFilter filter) const { return m_results.statusFilterCount(filter); }
    int urgencyCount(Urgency urgency) const { return m_results.urgencyCount(urgency); }
    int needsAttentionCount() const { return m_results.needsAttentionCount(); }
    QList<ItemKind> availableKinds() const { return m_results.availableKinds(); }
    int kindCount(ItemKind kind) const { return m_results.kindCount(kind); }
    QStringList availableVendors() const { return m_results.availableVendors(); }
    int vendorCount(const QString &vendor) const { return m_results.vendorCount(vendor); }
    void sanitizeSelection() { m_results.sanitizeSelection(); }

    // Update checks (UpdateChecks).
    void checkUpdate(QUuid id) { m_updateChecks.checkUpdate(id); }
    void checkAllUpdates() { m_updateChecks.checkAllUpdates(); }

    // Platform actions and exports (ItemActions); every export covers the whole list.
    void revealInFinder(const ScanItem &item) { m_itemActions.revealInFinder(item); }
    void searchAppStore(const ScanItem &item) { m_itemActions.searchAppStore(item); }
    void searchWebForNativeVersion(const ScanItem &item)
    {
        m_itemActions.searchWebForNativeVersion(item);
    }
    void openFullDiskAccessSettings() { m_itemActions.openFullDiskAccessSettings(); }
    void openTerminal() { m_itemActions.openTerminal(); }
    void copyToPasteboard(const QString &text) { m_itemActions.copyToPasteboard(text); }
    void exportReport(ExportFormat format) { m_itemActions.exportReport(items(), format); }
    void saveExport(const QString &text, const QString &defaultName)
    {
        m_itemActions.saveExport(text, defaultName);
    }

Q_SIGNALS:
    void itemsChanged();
    void isScanningChanged();
    void isRestoringChanged();
    void progressChanged();
    void hasScannedOnceChanged();
    void lastScanDateChanged();
    void hasFullDiskAccessChanged();
    void statusFilterChanged();
    void kindFilterChanged();
    void vendorFilterChanged();
    void searchTextChanged();
    void selectionChanged();
    void optionsChanged();
    void scanTaskChanged();
    void nativeCounterpartKeysChanged();

private:
    QStringList m_launchArguments;
    SystemInfo m_systemInfo;
    // The session and the checks hold the list: it is made first and goes last.
    ResultList m_results;
    ScanSession m_session;
    UpdateChecks m_updateChecks;
    ItemActions m_itemActions;
};

} // namespace archvane
