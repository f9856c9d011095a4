// Each derived list is built when first asked for after a change of its inputs and served
// from there until the next change.
#include "coordinator/result_list.h"

#include "coordinator/background_release.h"
#include "coordinator/search_text.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace archvane {
namespace {

// Plain string order: code points of the canonically composed text, no locale rules.
QList<uint> codePointKey(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

QList<ScanItem> itemsAt(const QList<ScanItem> &items, const QList<qsizetype> &positions)
{
    QList<ScanItem> picked;
    picked.reserve(positions.size());
    for (const qsizetype position : positions)
        picked.append(items[position]);
    return picked;
}

} // namespace

ResultList::ResultList(QObject *parent) : QObject(parent) {}

void ResultList::setItems(const QList<ScanItem> &items)
{
    // The keys depend only on fields that the index compares: when those are unchanged
    // (an update-check result), rebuilding them would give the same set.
    if (!ItemIndex::servesBoth(m_items, items)) {
        adopt(PreparedResult::prepare(items));
        return;
    }
    replaceInPlace(items);
    sanitizeSelection();
}

void ResultList::replaceInPlace(const QList<ScanItem> &items)
{
    QList<qsizetype> changed;
    for (qsizetype position = 0; position < items.size(); ++position) {
        if (m_items.at(position) != items.at(position))
            changed.append(position);
    }
    if (changed.isEmpty())
        return;
    m_items = items;
    ++m_revision;
    countChecking();
    invalidate(DerivedInput::itemFields);
    Q_EMIT itemsUpdated(changed);
}

void ResultList::adopt(PreparedResult prepared)
{
    const bool known = prepared.change && prepared.change->basisRevision == m_revision;
    const bool changed = known ? prepared.change->items : m_items != prepared.items;
    const bool keysChanged =
        known ? prepared.change->keys : m_counterparts.keys() != prepared.counterparts.keys();
    ++m_revision;
    // Everything derived is replaced, so the views see the new list whole at once.
    releaseInBackground(
        std::exchange(m_items, std::move(prepared.items)), std::exchange(m_index, std::nullopt),
        std::exchange(m_filtered, std::nullopt), std::exchange(m_statusFiltered, std::nullopt));
    if (changed)
        ++m_generation;
    m_checkingCount = prepared.checkingCount;
    invalidate(DerivedInput::itemsDerivation);
    m_counterparts = std::move(prepared.counterparts);
    m_index = std::move(prepared.index);
    if (changed)
        Q_EMIT itemsChanged();
    if (keysChanged)
        Q_EMIT nativeCounterpartKeysChanged();
    sanitizeSelection();
}

PreparedResult::Basis ResultList::basis() const
{
    return {.revision = m_revision,
            .itemCount = m_items.size(),
            .counterparts = m_counterparts,
            .items = std::nullopt};
}

void ResultList::setUpdateResults(const QList<UpdateResultChange> &changes)
{
    std::optional<QHash<QUuid, qsizetype>> byId; // only once the list was replaced meanwhile
    const auto positionOf = [&](const UpdateResultChange &change) -> qsizetype {
        const qsizetype position = change.position;
        if (position >= 0 && position < m_items.size() && m_items.at(position).id == change.id)
            return position;
        if (!byId) {
            byId.emplace();
            byId->reserve(m_items.size());
            for (qsizetype i = 0; i < m_items.size(); ++i)
                byId->insert(m_items.at(i).id, i);
        }
        return byId->value(change.id, -1);
    };
    QList<qsizetype> changed;
    for (const UpdateResultChange &change : changes) {
        const qsizetype position = positionOf(change);
        if (position < 0 || m_items.at(position).updateResult == change.result)
            continue;
        UpdateCheckResult &result = m_items[position].updateResult; // a copy only if shared
        m_checkingCount += (change.result.kind() == UpdateCheckResult::Case::checking) -
                           (result.kind() == UpdateCheckResult::Case::checking);
        result = change.result;
        changed.append(position);
    }
    if (changed.isEmpty())
        return;
    ++m_revision;
    invalidate(DerivedInput::itemFields);
    Q_EMIT itemsUpdated(changed);
}

void ResultList::countChecking() { m_checkingCount = PreparedResult::countChecking(m_items); }

void ResultList::setStatusFilter(StatusFilter filter)
{
    if (m_statusFilter != filter) {
        m_statusFilter = filter;
        invalidate(DerivedInput::status);
        Q_EMIT statusFilterChanged();
    }
    keepVendorFilterAvailable();
    sanitizeSelection();
}

void ResultList::setKindFilter(std::optional<ItemKind> kind)
{
    if (m_kindFilter != kind) {
        m_kindFilter = kind;
        invalidate(DerivedInput::kind);
        Q_EMIT kindFilterChanged();
    }
    if (!m_kindFilter && m_vendorFilter)
        setVendorFilter(std::nullopt);
    keepVendorFilterAvailable();
    sanitizeSelection();
}

void ResultList::setVendorFilter(const std::optional<QString> &vendor)
{
    if (m_vendorFilter != vendor) {
        m_vendorFilter = vendor;
        invalidate(DerivedInput::searchOrVendor);
        Q_EMIT vendorFilterChanged();
    }
    sanitizeSelection();
}

void ResultList::setSearchText(const QString &text)
{
    if (m_searchText != text) {
        m_searchText = text;
        invalidate(DerivedInput::searchOrVendor);
        Q_EMIT searchTextChanged();
    }
    sanitizeSelection();
}

void ResultList::setSelection(const std::optional<QUuid> &id)
{
    if (m_selection == id)
        return;
    m_selection = id;
    Q_EMIT selectionChanged();
}

void ResultList::recomputeNativeCounterparts()
{
    NativeCounterparts rebuilt = NativeCounterparts::fromItems(m_items);
    const bool changed = rebuilt.keys() != m_counterparts.keys();
    m_counterparts = std::move(rebuilt);
    ++m_revision;
    if (changed) {
        invalidate(DerivedInput::itemsDerivation);
        Q_EMIT nativeCounterpartKeysChanged();
    }
}

bool ResultList::hasNativeCounterpart(const ScanItem &item) const
{
    return m_counterparts.hasNativeCounterpart(item);
}

Recommendation ResultList::recommendation(const ScanItem &item) const
{
    return m_counterparts.recommendation(item);
}

void ResultList::keepVendorFilterAvailable()
{
    if (m_vendorFilter && !vendorView().vendors.contains(*m_vendorFilter))
        setVendorFilter(std::nullopt);
}

void ResultList::sanitizeSelection()
{
    if (!m_selection)
        return;
    const QList<qsizetype> &visible = visiblePositions();
    const bool isVisible = std::any_of(visible.begin(), visible.end(), [&](qsizetype position) {
        return m_items.at(position).id == *m_selection; // at(): no copy of a shared list
    });
    if (isVisible)
        return;
    setSelection(std::nullopt);
    Q_EMIT selectionSanitized();
}

void ResultList::invalidate(DerivedInput input)
{
    switch (input) {
    case DerivedInput::itemsDerivation:
        m_index.reset();
        [[fallthrough]];
    case DerivedInput::status:
        m_statusView.reset();
        [[fallthrough]];
    case DerivedInput::kind:
        m_vendorView.reset();
        [[fallthrough]];
    case DerivedInput::searchOrVendor:
        m_visible.reset();
        [[fallthrough]];
    case DerivedInput::itemFields:
        // The copies; positions stay valid when only fields outside the index changed.
        m_filtered.reset();
        m_statusFiltered.reset();
    }
}

const ItemIndex &ResultList::index() const
{
    if (!m_index)
        m_index = ItemIndex::build(m_items, m_counterparts);
    return *m_index;
}

const QList<qsizetype> &ResultList::visiblePositions() const
{
    if (m_visible)
        return *m_visible;
    const ItemIndex &derived = index();
    const std::vector<bool> matches = derived.search.matching(SearchNeedle(m_searchText));
    const int vendor = m_vendorFilter ? derived.vendorId(*m_vendorFilter) : -1;
    QList<qsizetype> visible;
    for (const qsizetype position : derived.displayOrder) {
        if (!matches[size_t(position)] || !includes(m_statusFilter, derived.urgencies[position]))
            continue;
        if (m_kindFilter && derived.kinds[position] != *m_kindFilter)
            continue;
        if (m_vendorFilter && (vendor < 0 || derived.vendors[position] != vendor))
            continue;
        visible.append(position);
    }
    m_visible = std::move(visible);
    return *m_visible;
}

const ResultList::StatusView &ResultList::statusView() const
{
    if (m_statusView)
        return *m_statusView;
    const ItemIndex &derived = index();
    StatusView view;
    view.positions.reserve(statusFilterCount(m_statusFilter));
    for (qsizetype position = 0; position < m_items.size(); ++position) {
        if (includes(m_statusFilter, derived.urgencies[position]))
            view.positions.append(position);
    }
    m_statusView = std::move(view);
    return *m_statusView;
}

const ResultList::VendorView &ResultList::vendorView() const
{
    if (m_vendorView)
        return *m_vendorView;
    VendorView view;
    if (m_kindFilter) {
        const ItemIndex &derived = index();
        QList<int> countById(derived.vendorNames.size(), 0);
        for (const qsizetype position : statusView().positions) {
            if (derived.kinds[position] == *m_kindFilter && derived.vendors[position] >= 0)
                ++countById[derived.vendors[position]];
        }
        for (qsizetype id = 0; id < countById.size(); ++id) {
            if (countById[id] > 0)
                view.counts.insert(derived.vendorNames[id], countById[id]);
        }
        QList<std::pair<QList<uint>, QString>> keyed;
        for (auto it = view.counts.cbegin(); it != view.counts.cend(); ++it) {
            if (!it.key().isEmpty())
                keyed.append({codePointKey(it.key()), it.key()});
        }
        std::sort(keyed.begin(), keyed.end());
        for (const auto &entry : keyed)
            view.vendors.append(entry.second);
    }
    m_vendorView = std::move(view);
    return *m_vendorView;
}

const QList<ScanItem> &ResultList::filteredItems() const
{
    if (!m_filtered)
        m_filtered = itemsAt(m_items, visiblePositions());
    return *m_filtered;
}

qsizetype ResultList::filteredCount() const { return visiblePositions().size(); }

const ScanItem &ResultList::filteredItemAt(qsizetype row) const
{
    return m_items[visiblePositions()[row]];
}

std::optional<ScanItem> ResultList::selectedItem() const
{
    if (!m_selection)
        return std::nullopt;
    for (const qsizetype position : visiblePositions()) {
        if (m_items[position].id == *m_selection)
            return m_items[position];
    }
    return std::nullopt;
}

const QList<ScanItem> &ResultList::statusFilteredItems() const
{
    if (!m_statusFiltered)
        m_statusFiltered = itemsAt(m_items, statusView().positions);
    return *m_statusFiltered;
}

int ResultList::statusFilterCount(StatusFilter filter) const
{
    int count = 0;
    for (const Urgency urgency : allUrgencies()) {
        if (includes(filter, urgency))
            count += urgencyCount(urgency);
    }
    return count;
}

int ResultList::urgencyCount(Urgency urgency) const
{
    return index().urgencyCounts[static_cast<size_t>(urgency)];
}

int ResultList::needsAttentionCount() const
{
    return urgencyCount(Urgency::breaksOnMacOS28) + urgencyCount(Urgency::partiallyAffected);
}

QList<ItemKind> ResultList::availableKinds() const
{
    QList<ItemKind> kinds;
    for (const ItemKind kind : allItemKinds()) {
        if (kindCount(kind) > 0)
            kinds.append(kind);
    }
    return kinds;
}

int ResultList::kindCount(ItemKind kind) const
{
    const auto counts = index().kindUrgencyCounts.value(kind);
    int count = 0;
    for (const Urgency urgency : allUrgencies()) {
        if (includes(m_statusFilter, urgency))
            count += counts[static_cast<size_t>(urgency)];
    }
    return count;
}

QStringList ResultList::availableVendors() const { return vendorView().vendors; }

int ResultList::vendorCount(const QString &vendor) const
{
    return vendorView().counts.value(vendor);
}

} // namespace archvane
