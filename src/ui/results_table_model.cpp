#include "ui/results_table_model.h"

#include "coordinator/background_release.h"
#include "coordinator/scan_coordinator.h"
#include "ui/model_presentation.h"
#include "ui/toolkit/colours.h"
#include "ui/toolkit/symbols.h"
#include "ui/toolkit/text_styles.h"
#include "ui/view_text.h"
#include "updates/update_check.h"

namespace archvane {
namespace {

QString orDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("—");
}

// The text of the update column; the delegate draws it with its symbol and colour.
QString updateCellText(const ScanItem &item)
{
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
    case UpdateCheckResult::Case::notChecked:
        break;
    }
    if (offersUpdateCheck(item))
        return viewText("Prüfen");
    return displayName(item.updateSource);
}

bool sameIds(const VisibleRows &a, const VisibleRows &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id)
            return false;
    }
    return true;
}

} // namespace

ResultsTableModel::ResultsTableModel(ScanCoordinator &coordinator, QObject *parent)
    : QAbstractTableModel(parent), m_coordinator(coordinator),
      m_rows(coordinator.results().visibleRows())
{
    // Every input of the visible list; the native-counterpart keys follow the items.
    for (auto signal : {&ResultList::itemsChanged, &ResultList::statusFilterChanged,
                        &ResultList::kindFilterChanged, &ResultList::vendorFilterChanged,
                        &ResultList::searchTextChanged, &ResultList::nativeCounterpartKeysChanged})
        connect(&coordinator.results(), signal, this, &ResultsTableModel::refresh);
    connect(&ViewLanguage::instance(), &ViewLanguage::languageChanged, this, [this] {
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount_ - 1));
    });
}

void ResultsTableModel::refresh()
{
    VisibleRows rows = m_coordinator.results().visibleRows();
    if (!sameIds(rows, m_rows)) {
        beginResetModel();
        std::swap(m_rows, rows);
        endResetModel();
        releaseInBackground(std::move(rows)); // perhaps the last holder of the replaced list
        return;
    }
    // The same rows in the same order: only records changed in place (an update check
    // writes one item's result), so only their rows are redrawn.
    const bool sameList = rows.items.isSharedWith(m_rows.items);
    std::swap(m_rows, rows);
    for (qsizetype row = 0; row < m_rows.size() && !sameList; ++row) {
        if (m_rows[row] != rows[row])
            Q_EMIT dataChanged(index(int(row), 0), index(int(row), columnCount_ - 1));
    }
    releaseInBackground(std::move(rows));
}

int ResultsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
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
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].id == id)
            return int(row);
    }
    return -1;
}

std::optional<ScanItem> ResultsTableModel::itemAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows[row];
}

bool ResultsTableModel::isCheckingAnyRow() const
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].updateResult.kind() == UpdateCheckResult::Case::checking)
            return true;
    }
    return false;
}

QString ResultsTableModel::hiddenDependencyTooltip()
{
    return viewText("Native App mit eingebetteten Intel-Komponenten – einige Funktionen "
                    "benötigen Rosetta");
}

QVariant ResultsTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScanItem &item = m_rows[index.row()];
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

    const auto column = Column(index.column());
    if (role == Qt::DisplayRole) {
        switch (column) {
        case nameColumn:
            return item.name;
        case assessmentColumn:
            return m_coordinator.results().recommendation(item).verdict;
        case architectureColumn:
            return item.architecture.summaryText();
        case vendorColumn:
            return orDash(item.vendor);
        case versionColumn:
            return orDash(item.version);
        case updateColumn:
            return updateCellText(item);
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
            return item.updateResult.payload();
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
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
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
