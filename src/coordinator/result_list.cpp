// Each derived list is built when first asked for after a change of its inputs and served
// from there until the next change.
#include "coordinator/result_list.h"

#include "coordinator/background_release.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace archvane {
namespace {

// Plain string order: code points of the canonically composed text, no locale rules.
QList<uint> codePointKey(const QString &text)
{
    // Comparing QStrings directly would go by UTF-16 units and put characters above U+FFFF, stored
    // as surrogates, before U+E000 to U+FFFF. Composing first gives a letter with a combining
    // accent the same key as the single accented character.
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

ResultList::ResultList(QObject *parent) : QObject(parent)
{
    // A share held elsewhere goes within a save or the preparation of a folder scan's list.
    m_waitingRetry.setInterval(16);
    connect(&m_waitingRetry, &QTimer::timeout, this, &ResultList::writeWaitingUpdateResults);
}

void ResultList::setItems(const QList<ScanItem> &items)
{
    // The keys depend only on fields that the index compares: when those are unchanged
    // (an update-check result), rebuilding them would give the same set.
    if (!ItemIndex::servesBoth(m_items, items)) {
        adopt(PreparedResult::prepare(items, m_nameOrder));
        return;
    }
    replaceInPlace(items);
    // The ids are not among the fields servesBoth compares, so the selected id can be gone
    // although the positions stayed valid.
    sanitizeSelection();
}

// Both lists must have the same length, which servesBoth has established in setItems; the loop
// reads m_items at each position of the new list.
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
    // A share lent out earlier belongs to the list just replaced, so nothing has to wait for it
    // any more.
    m_lent = false;
    ++m_revision;
    countChecking();
    invalidate(DerivedInput::itemFields);
    Q_EMIT itemsUpdated(changed);
}

void ResultList::adopt(PreparedResult prepared)
{
    // Equal revisions mean that neither the items nor the keys changed since the basis was taken,
    // so its verdict still holds. With a basis from revision 7 and an update result written since,
    // m_revision is 8 and the lists are compared here instead. This has to be settled before
    // m_revision goes up and the old list is given away.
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
    m_lent = false;
    m_checkingCount = prepared.checkingCount;
    // Has to come before the prepared index and positions are stored below, because it resets
    // m_index and m_visible.
    invalidate(DerivedInput::itemsDerivation);
    m_counterparts = std::move(prepared.counterparts);
    // Prepared for the names' order of the moment the work began: after a language switch
    // meanwhile the order is made again.
    if (prepared.index.nameOrder == m_nameOrder) {
        m_index = std::move(prepared.index);
        // The positions hold only for the filters they were worked out with. If the user changed
        // one meanwhile, m_visible stays empty and visiblePositions fills it from the index just
        // taken over.
        if (prepared.visible && prepared.visible->filters == m_filters)
            m_visible = std::move(prepared.visible->positions);
    }
    if (changed)
        Q_EMIT itemsChanged();
    if (keysChanged)
        Q_EMIT nativeCounterpartKeysChanged();
    sanitizeSelection();
    // Results held back by a share of the old list can go out now that m_lent is false; those
    // whose position no longer fits find their item by id.
    writeWaitingUpdateResults();
}

PreparedResult::Basis ResultList::basis() const
{
    return {.revision = m_revision,
            .itemCount = m_items.size(),
            .counterparts = m_counterparts,
            .filters = m_filters,
            .items = std::nullopt,
            .nameOrder = m_nameOrder};
}

void ResultList::setNameOrder(const QLocale &locale)
{
    if (locale == m_nameOrder)
        return;
    m_nameOrder = locale;
    invalidate(DerivedInput::itemsDerivation);
    // The same items, in another order: the views read the list again.
    Q_EMIT itemsChanged();
}

void ResultList::setUpdateResults(const QList<UpdateResultChange> &changes)
{
    // The clock starts with the first result to wait and later ones do not restart it, so a steady
    // flow of results cannot stretch the wait beyond its limit.
    if (m_waitingUpdateResults.isEmpty())
        m_waitingSince.start();
    m_waitingUpdateResults.append(changes);
    writeWaitingUpdateResults();
}

QList<ScanItem> ResultList::lendItems()
{
    m_lent = true;
    return m_items;
}

void ResultList::writeWaitingUpdateResults()
{
    // The flag falls as soon as the list is no longer shared, and an empty list leaves nothing to
    // copy. A share that was not lent through lendItems does not set the flag and so does not
    // delay a write.
    m_lent = m_lent && !m_items.isEmpty() && !m_items.isDetached();
    if (m_waitingUpdateResults.isEmpty())
        return;
    // With the share still held, a try after 1999 ms waits for the next tick of the timer; from
    // 2000 ms on the results are written anyway, at the price of one copy of the list.
    if (m_lent && m_waitingSince.elapsed() < kLongestWaitForShare) {
        if (!m_waitingRetry.isActive())
            m_waitingRetry.start();
        return;
    }
    m_waitingRetry.stop();
    // The waiting list is emptied before the write, because itemsUpdated may lead a slot to call
    // setUpdateResults again; its results then start a new batch.
    writeUpdateResults(std::exchange(m_waitingUpdateResults, {}));
}

void ResultList::writeUpdateResults(const QList<UpdateResultChange> &changes)
{
    std::optional<QHash<QUuid, qsizetype>> byId; // only once the list was replaced meanwhile
    // The remembered position is tried first and counts only if the id there matches. If an item
    // moved from 5 to 2, the test at 5 fails and the map gives 2; an item that is gone gives -1
    // and its result is dropped. The map is built at most once per call.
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
        // Read through at(), so a result that changes nothing does not detach a shared list.
        if (position < 0 || m_items.at(position).updateResult == change.result)
            continue;
        UpdateCheckResult &result = m_items[position].updateResult; // never shared here
        // Adjusts the count by the difference of two truth values: a check that ends gives 0 - 1 =
        // -1, one that begins gives 1 - 0 = 1. It must run before the old result is overwritten.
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
    if (m_filters.status != filter) {
        m_filters.status = filter;
        invalidate(DerivedInput::status);
        Q_EMIT statusFilterChanged();
    }
    // The new status may leave the chosen vendor without items, and dropping that filter widens
    // the visible list. The selection is tested afterwards, so that an item which becomes visible
    // again keeps it.
    keepVendorFilterAvailable();
    sanitizeSelection();
}

void ResultList::setKindFilter(std::optional<ItemKind> kind)
{
    if (m_filters.kind != kind) {
        m_filters.kind = kind;
        invalidate(DerivedInput::kind);
        Q_EMIT kindFilterChanged();
    }
    // Vendors are offered only under a kind filter, so removing the kind takes the vendor filter
    // with it.
    if (!m_filters.kind && m_filters.vendor)
        setVendorFilter(std::nullopt);
    keepVendorFilterAvailable();
    sanitizeSelection();
}

// The vendor is not checked against those on offer: one that no item has gives an empty visible
// list, because ItemIndex::visible lets nothing through for it.
void ResultList::setVendorFilter(const std::optional<QString> &vendor)
{
    if (m_filters.vendor != vendor) {
        m_filters.vendor = vendor;
        invalidate(DerivedInput::searchOrVendor);
        Q_EMIT vendorFilterChanged();
    }
    sanitizeSelection();
}

void ResultList::setSearchText(const QString &text)
{
    if (m_filters.search != text) {
        m_filters.search = text;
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

// The urgencies in the index come from these keys, so a changed set drops the index and all that
// is built on it, while an equal set leaves the derived data alone. The revision goes up either
// way, which makes adopt compare for itself when a preparation began earlier.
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
    if (m_filters.vendor && !vendorView().vendors.contains(*m_filters.vendor))
        setVendorFilter(std::nullopt);
}

void ResultList::sanitizeSelection()
{
    // Returning here keeps a filter change from building the visible list when there is no
    // selection to test.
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
    // The cases run from the input with the most dependants to the one with the fewest, and each
    // falls through to the rest. A kind change, for example, drops the vendor view, the visible
    // positions and both lists of copies, but keeps the index and the status view. The order of
    // the cases is therefore part of the logic.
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
        m_index = ItemIndex::build(m_items, m_counterparts, m_nameOrder);
    return *m_index;
}

// The reference points into m_visible and ends with the next invalidation that resets it, so it
// must not be held across a call that sets a filter or replaces the items.
const QList<qsizetype> &ResultList::visiblePositions() const
{
    if (!m_visible)
        m_visible = index().visible(m_filters);
    return *m_visible;
}

const ResultList::StatusView &ResultList::statusView() const
{
    if (m_statusView)
        return *m_statusView;
    const ItemIndex &derived = index();
    StatusView view;
    // The count is the sum of the same urgencies the loop lets through, so the list is reserved at
    // its final size.
    view.positions.reserve(statusFilterCount(m_filters.status));
    for (qsizetype position = 0; position < m_items.size(); ++position) {
        if (includes(m_filters.status, derived.urgencies[position]))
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
    // Without a kind filter the view stays empty: no vendors and no counts.
    if (m_filters.kind) {
        const ItemIndex &derived = index();
        // Counting by vendor id avoids hashing a string per item: ids 0, 1, 0 give the counts 2
        // and 1, and the names are looked up once at the end.
        QList<int> countById(derived.vendorNames.size(), 0);
        for (const qsizetype position : statusView().positions) {
            if (derived.kinds[position] == *m_filters.kind && derived.vendors[position] >= 0)
                ++countById[derived.vendors[position]];
        }
        for (qsizetype id = 0; id < countById.size(); ++id) {
            if (countById[id] > 0)
                view.counts.insert(derived.vendorNames[id], countById[id]);
        }
        QList<std::pair<QList<uint>, QString>> keyed;
        for (auto it = view.counts.cbegin(); it != view.counts.cend(); ++it) {
            // An empty vendor text keeps its count but is not offered as a choice.
            if (!it.key().isEmpty())
                keyed.append({codePointKey(it.key()), it.key()});
        }
        // Pairs compare by key first and then by the text itself, so two spellings with the same
        // composed form still get a fixed order, whatever order the hash gave them.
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

// The row must be below filteredCount(); it is not checked here. The reference points into m_items
// and does not outlive a change of the list.
const ScanItem &ResultList::filteredItemAt(qsizetype row) const
{
    return m_items[visiblePositions()[row]];
}

std::optional<ScanItem> ResultList::selectedItem() const
{
    if (!m_selection)
        return std::nullopt;
    // Only visible positions are searched, so a selected item that the filters hide gives nothing.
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

// Takes the filter to count as an argument and ignores the kind, vendor and search filters, so
// each status choice can show its own total.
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

// Keeps the order of allItemKinds and leaves out kinds that have no item under the current status
// filter.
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
    // A kind that no item has is missing from the hash; value() then gives an array of zeros and
    // the count is 0.
    const auto counts = index().kindUrgencyCounts.value(kind);
    int count = 0;
    for (const Urgency urgency : allUrgencies()) {
        if (includes(m_filters.status, urgency))
            count += counts[static_cast<size_t>(urgency)];
    }
    return count;
}

QStringList ResultList::availableVendors() const { return vendorView().vendors; }

int ResultList::vendorCount(const QString &vendor) const
{
    // Gives 0 for a vendor without items under the current status and kind, and for any vendor
    // while no kind is chosen.
    return vendorView().counts.value(vendor);
}

} // namespace archvane
