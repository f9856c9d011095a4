#pragma once

#include "coordinator/item_index.h"
#include "coordinator/platform_actions.h"
#include "coordinator/scan_task.h"
#include "model/native_counterparts.h"
#include "model/recommendation.h"
#include "model/scan_item.h"
#include "model/status_filter.h"
#include "model/urgency.h"
#include "persistence/scan_cache_store.h"
#include "persistence/stability_logger.h"
#include "scan/scan_options.h"
#include "scan/system_info.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

namespace archvane {

using ScanProgressCallback = std::function<void(const ScanProgress &)>;
// Runs one scan on the calling (background) thread; the default is the scan engine.
using ScanFunction = std::function<QList<ScanItem>(const ScanOptions &, const ScanLocations &,
                                                   std::stop_token, const ScanProgressCallback &)>;

// What a coordinator is started with besides its collaborators.
struct ScanCoordinatorSetup {
    // Where scans look: "/" and the user's home, or a mounted volume.
    ScanLocations locations;
    // "UITEST_SEED_DATA" and "UITEST_AUTOMATE_PROGRAM_FILTER" are looked for here.
    QStringList launchArguments = QCoreApplication::arguments();
    ScanFunction scan; // empty: the scan engine
};

// The one central state object of the application, on the UI thread. It owns the result
// list and the scan lifecycle, the filter, search and selection state with the lists
// derived from it, the native-counterpart keys behind every item's recommendation, and
// the stability-log events of the main window. Views read its properties, are told of
// changes through the NOTIFY signals (only real changes notify, except progress and
// options, which notify on every assignment) and call its operations.
class ScanCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<archvane::ScanItem> items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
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
    // Probes the system, restores the cached scan when the cache file is usable and logs
    // "coordinator_init". The actions must outlive the coordinator.
    ScanCoordinator(ScanCacheStore cacheStore, PlatformActions &actions,
                    ScanCoordinatorSetup setup = {}, QObject *parent = nullptr);
    // A running scan is told to stop and waited for; its result and late progress are dropped.
    ~ScanCoordinator() override;

    // Stored state.
    const QList<ScanItem> &items() const { return m_items; }
    void setItems(const QList<ScanItem> &items);
    bool isScanning() const { return m_isScanning; }
    const std::optional<ScanProgress> &progress() const { return m_progress; }
    bool hasScannedOnce() const { return m_hasScannedOnce; }
    const std::optional<QDateTime> &lastScanDate() const { return m_lastScanDate; }
    const SystemInfo &systemInfo() const { return m_systemInfo; }
    bool hasFullDiskAccess() const { return m_hasFullDiskAccess; }
    StatusFilter statusFilter() const { return m_statusFilter; }
    void setStatusFilter(StatusFilter filter);
    const std::optional<ItemKind> &kindFilter() const { return m_kindFilter; }
    void setKindFilter(std::optional<ItemKind> kind);
    const std::optional<QString> &vendorFilter() const { return m_vendorFilter; }
    void setVendorFilter(const std::optional<QString> &vendor);
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    const std::optional<QUuid> &selection() const { return m_selection; }
    void setSelection(const std::optional<QUuid> &id);
    const ScanOptions &options() const { return m_options; }
    void setOptions(const ScanOptions &options);
    const std::optional<ScanTask> &scanTask() const { return m_scanTask; }
    const ScanCacheStore &cacheStore() const { return m_cacheStore; }
    StabilityLogger &logger() { return *m_logger; }
    QSet<QString> nativeCounterpartKeys() const { return m_counterparts.keys(); }

    // Scanning and its events.
    // Starts a scan of the current options unless one is running; returns at once.
    void startScan();
    // Writes one stability-log event with the current filter context, without waiting.
    void logEvent(const QString &event);
    // Loads the demo items (and runs the scripted filter sequence) when the launch
    // arguments ask for it.
    void loadUITestSeedIfRequested();

    // Native counterparts and advice.
    void recomputeNativeCounterparts();
    bool hasNativeCounterpart(const ScanItem &item) const;
    Recommendation recommendation(const ScanItem &item) const;

    // The derived lists and counts, computed once per change of their inputs.
    const QList<ScanItem> &filteredItems() const;
    // The visible list row by row, without building the list of copies (for the table).
    qsizetype filteredCount() const;
    const ScanItem &filteredItemAt(qsizetype row) const;
    std::optional<ScanItem> selectedItem() const;
    const QList<ScanItem> &statusFilteredItems() const;
    int statusFilterCount(StatusFilter filter) const;
    int urgencyCount(Urgency urgency) const;
    int needsAttentionCount() const;
    QList<ItemKind> availableKinds() const;
    int kindCount(ItemKind kind) const;
    QStringList availableVendors() const;
    int vendorCount(const QString &vendor) const;
    // Clears a selection that is not in the visible list (and logs "selection_sanitized").
    void sanitizeSelection();

    // Update checks of store and Sparkle items: the item shows "checking" until its own
    // result arrives; a result whose item has left the list is dropped.
    void checkUpdate(QUuid id); // by value: callers pass ids of items in the list it replaces
    void checkAllUpdates();

    // Platform actions for one item or the whole list.
    void revealInFinder(const ScanItem &item);
    void searchAppStore(const ScanItem &item);
    void searchWebForNativeVersion(const ScanItem &item);
    void openFullDiskAccessSettings();
    void openTerminal();
    void copyToPasteboard(const QString &text);
    // The JSON report of all items through the save panel ("rosetta-bericht.json").
    void exportJSON();
    // The text's UTF-8 bytes through the save panel, overwriting the chosen file.
    void saveExport(const QString &text, const QString &defaultName);

Q_SIGNALS:
    void itemsChanged();
    void isScanningChanged();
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
    void restoreCachedScan();
    void finishScan(QList<ScanItem> scanned, const ScanOptions &usedOptions);
    void setIsScanning(bool scanning);
    void setProgress(const std::optional<ScanProgress> &progress);
    void setHasScannedOnce();
    void setLastScanDate(const QDateTime &date);
    void setHasFullDiskAccess(bool granted);
    void setScanTask(const std::optional<ScanTask> &task);
    void keepVendorFilterAvailable();
    // Which input of the derived lists changed; each drops what depends on it.
    enum class DerivedInput { searchOrVendor, kind, status, itemFields, itemsDerivation };
    void invalidate(DerivedInput input);
    const ItemIndex &index() const;
    // Positions in items of the visible list, in display order.
    const QList<qsizetype> &visiblePositions() const;
    struct StatusView {
        QList<qsizetype> positions; // in list order
        std::array<int, 7> kindCounts{};
    };
    const StatusView &statusView() const;
    struct VendorView {
        QStringList vendors; // code-point order
        QHash<QString, int> counts;
    };
    const VendorView &vendorView() const;
    void setUpdateResult(QUuid id, const UpdateCheckResult &result);
    void saveThroughPanel(const QByteArray &bytes, const QString &defaultName);

    PlatformActions &m_actions;
    ScanLocations m_locations;
    QStringList m_launchArguments;
    ScanFunction m_scan;

    QList<ScanItem> m_items;
    bool m_isScanning = false;
    std::optional<ScanProgress> m_progress;
    bool m_hasScannedOnce = false;
    std::optional<QDateTime> m_lastScanDate;
    SystemInfo m_systemInfo;
    bool m_hasFullDiskAccess = false;
    StatusFilter m_statusFilter = StatusFilter::all;
    std::optional<ItemKind> m_kindFilter;
    std::optional<QString> m_vendorFilter;
    QString m_searchText;
    std::optional<QUuid> m_selection;
    ScanOptions m_options;
    std::optional<ScanTask> m_scanTask;
    ScanCacheStore m_cacheStore;
    std::unique_ptr<StabilityLogger> m_logger;
    NativeCounterparts m_counterparts;

    // Derived from the state above when first asked for; dropped when an input changes.
    mutable std::optional<ItemIndex> m_index;
    mutable std::optional<QList<qsizetype>> m_visible;
    mutable std::optional<StatusView> m_statusView;
    mutable std::optional<VendorView> m_vendorView;
    mutable std::optional<QList<ScanItem>> m_filtered;       // copies of the visible items
    mutable std::optional<QList<ScanItem>> m_statusFiltered; // copies

    // Last, so it is joined before anything else goes away.
    std::jthread m_scanThread;
};

} // namespace archvane
