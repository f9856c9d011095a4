#pragma once

#include "coordinator/filter_commands.h"
#include "coordinator/item_index.h"
#include "coordinator/prepared_result.h"
#include "model/native_counterparts.h"
#include "model/recommendation.h"
#include "model/scan_item.h"
#include "model/status_filter.h"
#include "model/urgency.h"
#include "platform/strings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <array>
#include <optional>

namespace archvane {

// An update-check result for the item that stood at position when its check began. Should
// the list have been replaced meanwhile, it goes to the item with the same id, if any.
struct UpdateResultChange {
    qsizetype position = -1;
    QUuid id;
    UpdateCheckResult result;
};

// The result list and everything the views derive from it, on the UI thread: the
// native-counterpart keys behind every item's recommendation, the filter, search and
// selection state, the visible list and the counts. The assignment hooks keep the
// filters and the selection consistent: they run on every assignment, also of an
// unchanged value, while the change signals tell only of real changes.
class ResultList : public QObject, public FilterCommands {
    Q_OBJECT

public:
    explicit ResultList(QObject *parent = nullptr);

    const QList<ScanItem> &items() const { return m_items; }
    // Rebuilds the counterpart keys, then drops a selection that is no longer visible. A
    // list that differs only outside what is derived (an update-check result) keeps the
    // derived data; any other is prepared here, on the calling thread.
    void setItems(const QList<ScanItem> &items);
    // The same assignment with the derived data made elsewhere: swapped in as it is, with
    // the hooks and signals of setItems. The replaced list is freed on a worker thread. What
    // changed is taken from the preparation when the list is still its basis, so the UI
    // thread compares nothing; otherwise it is found out here.
    void adopt(PreparedResult prepared);
    // The list as it is now, for a result prepared elsewhere (without the items: a share of
    // them would make every update result written in place copy the whole list).
    PreparedResult::Basis basis() const;
    // Writes the results into their items in place, then signals itemsUpdated once for all
    // that changed. Nothing derived depends on an update result, so nothing is rebuilt.
    // While a share lent out (lendItems) is held, writing would copy the whole list here:
    // the results wait until the share is dropped or the list is replaced (at most
    // kLongestWaitForShare), and then go to their items.
    void setUpdateResults(const QList<UpdateResultChange> &changes);
    // A share of the items for work on another thread (a folder scan putting its packages
    // beside them, a save), which drops it when done.
    QList<ScanItem> lendItems();
    static constexpr int kLongestWaitForShare = 2000; // ms
    // Counts the replacements of the item list: a position means the same item only
    // within one generation.
    quint64 generation() const { return m_generation; }
    // Counts every change of the items or of the counterpart keys, in place or whole.
    quint64 revision() const { return m_revision; }
    // The items whose update check is running.
    qsizetype checkingCount() const { return m_checkingCount; }
    StatusFilter statusFilter() const { return m_filters.status; }
    void setStatusFilter(StatusFilter filter) override;
    const std::optional<ItemKind> &kindFilter() const { return m_filters.kind; }
    void setKindFilter(std::optional<ItemKind> kind) override;
    const std::optional<QString> &vendorFilter() const { return m_filters.vendor; }
    void setVendorFilter(const std::optional<QString> &vendor) override;
    const QString &searchText() const { return m_filters.search; }
    void setSearchText(const QString &text) override;
    const std::optional<QUuid> &selection() const { return m_selection; }
    void setSelection(const std::optional<QUuid> &id) override;
    const QLocale &nameOrder() const { return m_nameOrder; }
    void setNameOrder(const QLocale &locale) override;
    QSet<QString> nativeCounterpartKeys() const { return m_counterparts.keys(); }

    void recomputeNativeCounterparts();
    bool hasNativeCounterpart(const ScanItem &item) const;
    Recommendation recommendation(const ScanItem &item) const;

    // The derived lists and counts, computed once per change of their inputs.
    const QList<ScanItem> &filteredItems() const;
    // The visible list row by row, without building the list of copies (for the table).
    qsizetype filteredCount() const;
    const ScanItem &filteredItemAt(qsizetype row) const;
    // Positions in items() of the visible list, in display order (shared, never copied).
    const QList<qsizetype> &visiblePositions() const;
    std::optional<ScanItem> selectedItem() const;
    const QList<ScanItem> &statusFilteredItems() const;
    int statusFilterCount(StatusFilter filter) const;
    int urgencyCount(Urgency urgency) const;
    int needsAttentionCount() const;
    QList<ItemKind> availableKinds() const;
    int kindCount(ItemKind kind) const;
    QStringList availableVendors() const;
    int vendorCount(const QString &vendor) const;
    // Then signals selectionSanitized when it cleared one.
    void sanitizeSelection() override;

Q_SIGNALS:
    void itemsChanged();
    // Items changed in place, at these positions of the same list (an update result); the
    // visible list, the counts and the recommendations are the same as before.
    void itemsUpdated(const QList<qsizetype> &positions);
    void statusFilterChanged();
    void kindFilterChanged();
    void vendorFilterChanged();
    void searchTextChanged();
    void selectionChanged();
    void nativeCounterpartKeysChanged();
    // sanitizeSelection() cleared the selection (after selectionChanged).
    void selectionSanitized();

private:
    void keepVendorFilterAvailable();
    // Which input of the derived lists changed; each drops what depends on it.
    enum class DerivedInput { searchOrVendor, kind, status, itemFields, itemsDerivation };
    void invalidate(DerivedInput input);
    const ItemIndex &index() const;
    // Replaces the items without touching what is derived: the positions stay valid.
    void replaceInPlace(const QList<ScanItem> &items);
    void countChecking();
    void writeUpdateResults(const QList<UpdateResultChange> &changes);
    // The results that waited for the list's other share to go, once it is gone.
    void writeWaitingUpdateResults();
    struct StatusView {
        QList<qsizetype> positions; // in list order
    };
    const StatusView &statusView() const;
    struct VendorView {
        QStringList vendors; // code-point order
        QHash<QString, int> counts;
    };
    const VendorView &vendorView() const;

    QList<ScanItem> m_items;
    quint64 m_generation = 0;
    quint64 m_revision = 0;
    qsizetype m_checkingCount = 0;
    ListFilters m_filters;
    std::optional<QUuid> m_selection;
    NativeCounterparts m_counterparts;
    bool m_lent = false; // a share of m_items was lent out and may still be held
    QList<UpdateResultChange> m_waitingUpdateResults; // in the order they came
    QTimer m_waitingRetry;
    QElapsedTimer m_waitingSince;

    // Derived from the state above when first asked for; dropped when an input changes.
    mutable std::optional<ItemIndex> m_index;
    QLocale m_nameOrder{startupLanguage()};
    mutable std::optional<QList<qsizetype>> m_visible;
    mutable std::optional<StatusView> m_statusView;
    mutable std::optional<VendorView> m_vendorView;
    mutable std::optional<QList<ScanItem>> m_filtered;       // copies of the visible items
    mutable std::optional<QList<ScanItem>> m_statusFiltered; // copies
};

} // namespace archvane
