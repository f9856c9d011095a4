/*
 * Presents the coordinator's filtered results to a Qt view as a flat table that holds row
 * positions, not items. A row number goes through m_positions to an index in the full item list,
 * and data() reads the item there at the moment the view asks. Signals about the visible list lead
 * to refresh(), which resets the model when generation or positions differ. Signals about items
 * changed in place lead to redraw(), which turns list positions into rows. Both steps, like the
 * index check in data(), keep rows and items matched.
 */
#include "ui/results_table_model.h"

#include "coordinator/scan_coordinator.h"
#include "ui/model_presentation.h"
#include "ui/toolkit/colours.h"
#include "ui/toolkit/symbols.h"
#include "ui/toolkit/text_styles.h"
#include "ui/view_text.h"
#include "updates/update_check.h"

#include <algorithm>

namespace archvane {
namespace {

// A missing text and an empty one both give the dash, so the cell isn't blank; a text of spaces
// counts as text.
QString orDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("—");
}

// The text of the update column; the delegate draws it with its symbol and colour.
QString updateCellText(const ScanItem &item)
{
    // With the payload "2.1", upToDate reads "Aktuell (2.1)" and updateAvailable "→ 2.1". A
    // failure shows just the word here; its payload is the cell's tooltip in data().
    const UpdateCheckResult &result = item.updateResult;
    switch (result.kind()) {
    case UpdateCheckResult::Case::upToDate:
        return viewText("Aktuell (%1)", result.payload());
    case UpdateCheckResult::Case::updateAvailable:
        return QStringLiteral("→ ") + result.payload();
    case UpdateCheckResult::Case::failed:
        return viewText("Fehler");
    case UpdateCheckResult::Case::checking:
        return viewText("Prüfe …");
    case UpdateCheckResult::Case::noFeed:
        return viewText("Keine Quelle");
    // The one case that goes on past the switch: the text then depends on whether the item's
    // source can be asked, as a link word or the source's name.
    case UpdateCheckResult::Case::notChecked:
        break;
    }
    if (offersUpdateCheck(item))
        return viewText("Prüfen");
    return displayName(item.updateSource);
}

} // namespace

ResultsTableModel::ResultsTableModel(ScanCoordinator &coordinator, QObject *parent)
    : QAbstractTableModel(parent), m_coordinator(coordinator),
      m_generation(coordinator.results().generation()),
      m_positions(coordinator.results().visiblePositions())
{
    // Every input of the visible list; the native-counterpart keys follow the items.
    for (auto signal : {&ResultList::itemsChanged, &ResultList::statusFilterChanged,
                        &ResultList::kindFilterChanged, &ResultList::vendorFilterChanged,
                        &ResultList::searchTextChanged, &ResultList::nativeCounterpartKeysChanged})
        connect(&coordinator.results(), signal, this, &ResultsTableModel::refresh);
    connect(&coordinator.results(), &ResultList::itemsUpdated, this, &ResultsTableModel::redraw);
    // Texts are translated when data() and headerData() are called, so a new language needs a
    // redraw but no reset, and the selection stays.
    connect(&ViewLanguage::instance(), &ViewLanguage::languageChanged, this, [this] {
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
        // Without rows the last index would be row -1, which is no valid end of a range.
        if (!m_positions.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(int(m_positions.size()) - 1, columnCount_ - 1));
    });
}

void ResultsTableModel::refresh()
{
    const ResultList &results = m_coordinator.results();
    const QList<qsizetype> &positions = results.visiblePositions();
    // The same items in the same order: a filter change that hid and showed nothing.
    if (results.generation() == m_generation && positions == m_positions) {
        // Equal content may still sit in a separate buffer; assigning it shares the coordinator's
        // again and frees the old copy. m_rowOfPosition stays right because the rows are the same.
        m_positions = positions;
        return;
    }
    // The row count may change, so the new positions are set between begin and end. The reset
    // drops the view's selection, which ResultsTableView puts back on modelReset.
    beginResetModel();
    m_generation = results.generation();
    m_positions = positions;
    // Empty means "to be rebuilt": the old map would send a changed item to the wrong row.
    m_rowOfPosition.clear();
    endResetModel();
}

void ResultsTableModel::redraw(const QList<qsizetype> &positions)
{
    if (m_rowOfPosition.isEmpty()) {
        // The inverse of m_positions, sized by the full list. With 5 items and m_positions {3, 0},
        // it becomes {1, -1, -1, 0, -1}.
        m_rowOfPosition.fill(-1, m_coordinator.results().items().size());
        for (qsizetype row = 0; row < m_positions.size(); ++row)
            m_rowOfPosition[m_positions[row]] = int(row);
    }
    // One range over the changed rows: a view redraws only the part of it on screen.
    int first = int(m_positions.size());
    // Stays -1 when the changed items are all hidden, and then no signal goes out.
    int last = -1;
    for (const qsizetype position : positions) {
        // A position beyond the map also gives -1 and is skipped like a hidden one. If rows 2 and
        // 6 changed, the range is 2 to 6, with the unchanged rows between.
        const int row = m_rowOfPosition.value(position, -1);
        if (row >= 0) {
            first = std::min(first, row);
            last = std::max(last, row);
        }
    }
    if (last >= 0)
        Q_EMIT dataChanged(index(first, 0), index(last, columnCount_ - 1));
}

const ScanItem &ResultsTableModel::itemInRow(qsizetype row) const
{
    // at() checks its bounds by assertion at most, so callers must pass a row below
    // m_positions.size().
    return m_coordinator.results().items().at(m_positions.at(row));
}

int ResultsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_positions.size());
}

int ResultsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

Qt::ItemFlags ResultsTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int ResultsTableModel::rowOf(const QUuid &id) const
{
    // A linear search over the visible rows; an item hidden by a filter isn't found.
    for (qsizetype row = 0; row < m_positions.size(); ++row) {
        if (itemInRow(row).id == id)
            return int(row);
    }
    return -1;
}

std::optional<ScanItem> ResultsTableModel::itemAt(int row) const
{
    if (row < 0 || row >= m_positions.size())
        return std::nullopt;
    return itemInRow(row);
}

bool ResultsTableModel::isCheckingAnyRow() const
{
    return m_coordinator.results().checkingCount() > 0;
}

QString ResultsTableModel::hiddenDependencyTooltip()
{
    return viewText("Native App mit eingebetteten Intel-Komponenten – einige Funktionen "
                    "benötigen Rosetta");
}

QVariant ResultsTableModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid, out-of-range and foreign indexes before itemInRow(), which relies on a
    // good row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScanItem &item = itemInRow(index.row());
    // These roles ignore the column, so an id can be read from whichever cell was clicked or
    // selected.
    switch (role) {
    case ItemIdRole:
        return item.id;
    case HiddenDependencyRole:
        return item.hasHiddenRosettaDependency();
    case UrgencyRole:
        return int(m_coordinator.results().recommendation(item).urgency);
    case UpdateCaseRole:
        return int(item.updateResult.kind());
    case CheckableRole:
        return offersUpdateCheck(item);
    default:
        break;
    }

    // What the scanned files and the update feeds said is laid out only as far as it can show.
    const auto column = Column(index.column());
    if (role == Qt::DisplayRole) {
        switch (column) {
        case nameColumn:
            return shownText(item.name);
        case assessmentColumn:
            return m_coordinator.results().recommendation(item).verdict;
        case architectureColumn:
            return item.architecture.summaryText();
        case vendorColumn:
            return shownText(orDash(item.vendor));
        case versionColumn:
            return shownText(orDash(item.version));
        case updateColumn:
            return shownText(updateCellText(item));
        // Not a real column; checkIndex() has already ruled it out.
        case columnCount_:
            break;
        }
    }
    if (role == Qt::DecorationRole) {
        if (column == nameColumn)
            return symbolIcon(symbolName(item.kind), Tint::secondary);
        if (column == assessmentColumn) {
            const Urgency urgency = m_coordinator.results().recommendation(item).urgency;
            return symbolIcon(urgencySymbol(urgency), urgencyTint(urgency));
        }
    }
    if (role == Qt::ToolTipRole) {
        if (column == nameColumn && item.hasHiddenRosettaDependency())
            return hiddenDependencyTooltip();
        if (column == assessmentColumn)
            return m_coordinator.results().recommendation(item).advice;
        if (column == updateColumn && item.updateResult.kind() == UpdateCheckResult::Case::failed)
            return shownText(item.updateResult.payload());
    }
    if (role == Qt::ForegroundRole &&
        (column == architectureColumn || column == vendorColumn || column == versionColumn))
        return tintColour(Tint::secondary);
    if (role == Qt::FontRole) {
        if (column == architectureColumn)
            return monospacedFont(TextStyle::callout);
        return textFont(TextStyle::body);
    }
    return {};
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The title is the tooltip too: at the narrowest widths the header cuts it short.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    switch (Column(section)) {
    case nameColumn:
        return viewText("Name");
    case assessmentColumn:
        return viewText("Einschätzung");
    case architectureColumn:
        return viewText("Architektur");
    case vendorColumn:
        return viewText("Hersteller");
    case versionColumn:
        return viewText("Version");
    case updateColumn:
        return viewText("Update");
    case columnCount_:
        break;
    }
    return {};
}

} // namespace archvane
