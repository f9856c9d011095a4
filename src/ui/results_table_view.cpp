#include "ui/results_table_view.h"

#include "coordinator/scan_coordinator.h"
#include "ui/results_table_delegate.h"
#include "ui/results_table_model.h"
#include "ui/toolkit/unavailable_content_view.h"
#include "ui/view_text.h"
#include "updates/update_check.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <array>

namespace archvane {
namespace {

struct ColumnWidth {
    int minimum;
    int ideal;
    int narrowest; // at the minimum window size: the text is cut short, whole in its tooltip
};

// Minimum and ideal widths per column; the version column has a fixed width (down to its
// narrowest at the last) and the verdict never gives up its minimum, whose two lines hold
// every verdict.
constexpr ColumnWidth kColumnWidths[] = {{180, 240, 120}, {230, 290, 230}, {120, 150, 80},
                                         {100, 150, 64},  {80, 80, 64},    {120, 160, 72}};

// One step of giving way: the columns shrink together towards these widths.
struct GiveWay {
    QList<std::pair<int, int>> columnFloors; // column, width it gives way to
};

std::pair<int, int> toMinimum(ResultsTableModel::Column column)
{
    return {column, kColumnWidths[column].minimum};
}

std::pair<int, int> toNarrowest(ResultsTableModel::Column column)
{
    return {column, kColumnWidths[column].narrowest};
}

// When the row is narrower than the ideal widths, the columns give way in this order, each
// step down to its floors before the next one gives anything: the verdict to its minimum
// first, then name and architecture, then vendor and update source, and last all but the
// verdict below their minimums, their texts cut short.
const QList<GiveWay> kGiveWayOrder = {
    {{toMinimum(ResultsTableModel::assessmentColumn)}},
    {{toMinimum(ResultsTableModel::nameColumn), toMinimum(ResultsTableModel::architectureColumn)}},
    {{toMinimum(ResultsTableModel::vendorColumn), toMinimum(ResultsTableModel::updateColumn)}},
    {{toNarrowest(ResultsTableModel::nameColumn),
      toNarrowest(ResultsTableModel::architectureColumn),
      toNarrowest(ResultsTableModel::vendorColumn), toNarrowest(ResultsTableModel::versionColumn),
      toNarrowest(ResultsTableModel::updateColumn)}},
};

} // namespace

ResultsTableView::ResultsTableView(ScanCoordinator &coordinator, QWidget *parent)
    : QWidget(parent), m_coordinator(coordinator),
      m_model(new ResultsTableModel(coordinator, this)), m_delegate(new ResultsTableDelegate(this)),
      m_table(new QTableView), m_emptyState(new UnavailableContentView),
      m_stack(new QStackedLayout(this)), m_spinner(new QTimer(this))
{
    m_table->setModel(m_model);
    m_table->setItemDelegate(m_delegate);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSortingEnabled(false);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Tab leaves the table; the arrow keys move inside it.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(
        m_delegate->sizeHint(QStyleOptionViewItem(), QModelIndex()).height());

    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionsClickable(false); // no sorting: the order is the coordinator's
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(
        std::ranges::min(kColumnWidths, {}, &ColumnWidth::narrowest).narrowest);
    for (int column = 0; column < ResultsTableModel::columnCount_; ++column)
        header->resizeSection(column, kColumnWidths[column].ideal);
    header->setSectionResizeMode(ResultsTableModel::versionColumn, QHeaderView::Fixed);
    connect(header, &QHeaderView::sectionResized, this, &ResultsTableView::keepMinimumWidth);
    m_table->viewport()->installEventFilter(this);

    connect(m_emptyState, &UnavailableContentView::actionTriggered, this,
            [this] { m_coordinator.scans().startScan(); });

    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_emptyState);
    m_stack->addWidget(m_table);

    connect(m_delegate, &ResultsTableDelegate::checkRequested, this,
            [this](QUuid id) { m_coordinator.updateChecks().checkUpdate(id); });
    connect(m_table, &QWidget::customContextMenuRequested, this,
            &ResultsTableView::showContextMenu);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ResultsTableView::writeSelection);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ResultsTableView::showSelection);
    connect(&coordinator.results(), &ResultList::selectionChanged, this,
            &ResultsTableView::showSelection);
    connect(&coordinator.results(), &ResultList::itemsChanged, this, &ResultsTableView::updateBody);
    connect(&coordinator.session(), &ScanSession::isScanningChanged, this,
            &ResultsTableView::updateBody);
    connect(&coordinator.session(), &ScanSession::hasScannedOnceChanged, this,
            &ResultsTableView::retranslate);
    connect(&coordinator.session(), &ScanSession::isRestoringChanged, this,
            &ResultsTableView::updateBody);
    connect(&ViewLanguage::instance(), &ViewLanguage::languageChanged, this,
            &ResultsTableView::retranslate);
    // The names are in the order of the window's language, whatever the system's locale.
    onViewLanguage(this, [this] { m_coordinator.filters().setNameOrder(currentViewLocale()); });

    m_spinner->setInterval(60);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        m_spinnerPhase = (m_spinnerPhase + 30) % 360;
        m_delegate->setSpinnerPhase(m_spinnerPhase);
        m_table->viewport()->update();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &ResultsTableView::updateSpinner);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ResultsTableView::updateSpinner);

    retranslate();
    updateBody();
    showSelection();
    updateSpinner();
}

ResultsTableView::~ResultsTableView() = default;

bool ResultsTableView::showsEmptyState() const { return m_stack->currentWidget() == m_emptyState; }

bool ResultsTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_table->viewport())
        return QWidget::eventFilter(watched, event);
    // The event is not consumed: after the columns are fitted it continues to the table's own
    // handling.
    if (event->type() == QEvent::Resize)
        fitColumns();
    // A right-click opens the menu of the row under the pointer (the context-menu event
    // follows the press) and leaves the selection where it is, as on the Mac.
    if ((event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        return true;
    return QWidget::eventFilter(watched, event);
}

// The ideal widths when they fit; otherwise the columns give way in kGiveWayOrder, so no
// column drops below its narrowest width.
void ResultsTableView::fitColumns()
{
    std::array<int, ResultsTableModel::columnCount_> sizes{};
    int excess = -m_table->viewport()->width();
    for (int column = 0; column < ResultsTableModel::columnCount_; ++column) {
        sizes[column] = kColumnWidths[column].ideal;
        excess += sizes[column];
    }
    for (const GiveWay &step : kGiveWayOrder) {
        if (excess <= 0)
            break;
        int room = 0;
        for (const auto &[column, floor] : step.columnFloors)
            room += qMax(0, sizes[column] - floor);
        const int given = qMin(excess, room);
        // Each gives its share of what is left, so the shares add up to `given` exactly.
        int left = given;
        for (const auto &[column, floor] : step.columnFloors) {
            const int own = qMax(0, sizes[column] - floor);
            const int share = room > 0 ? own * left / room : 0;
            sizes[column] -= share;
            left -= share;
            room -= own;
        }
        excess -= given;
    }
    QHeaderView *header = m_table->horizontalHeader();
    int used = 0;
    const int last = ResultsTableModel::columnCount_ - 1;
    for (int column = 0; column < last; ++column) {
        header->resizeSection(column, sizes[column]);
        used += sizes[column];
    }
    // The last column takes the rest of the row.
    header->resizeSection(last,
                          qMax(kColumnWidths[last].narrowest, m_table->viewport()->width() - used));
}

int ResultsTableView::narrowestWidth() const
{
    int width = m_table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_table) +
                2 * m_table->frameWidth();
    for (const ColumnWidth &column : kColumnWidths)
        width += column.narrowest;
    return width;
}

void ResultsTableView::updateBody()
{
    const bool empty =
        m_coordinator.results().items().isEmpty() && !m_coordinator.session().isScanning();
    m_stack->setCurrentWidget(empty ? static_cast<QWidget *>(m_emptyState) : m_table);
    retranslate(); // the empty state says whether the last scan is still being read
}

// While the last scan is read a short note; before the first scan an invitation; after a
// scan that found nothing, that result.
void ResultsTableView::retranslate()
{
    if (m_coordinator.session().isRestoring()) {
        m_emptyState->setSymbol(QStringLiteral("arrow.clockwise"));
        m_emptyState->setTitle(viewText("Letzter Scan wird geladen …"));
        m_emptyState->setDescription(QString());
        m_emptyState->setActionTitle(QString());
        return;
    }
    if (m_coordinator.session().hasScannedOnce()) {
        m_emptyState->setSymbol(QStringLiteral("folder"));
        m_emptyState->setTitle(viewText("Nichts gefunden"));
        m_emptyState->setDescription(
            viewText("Der Scan hat an den gewählten Orten keine Programme gefunden."));
    } else {
        m_emptyState->setSymbol(QStringLiteral("magnifyingglass"));
        m_emptyState->setTitle(viewText("Noch kein Scan"));
        m_emptyState->setDescription(
            viewText("Starte einen Scan, um zu sehen, welche Programme Rosetta benötigen."));
    }
    m_emptyState->setActionTitle(viewText("Jetzt scannen"));
}

// The table writes the coordinator's selection, but only ids that are visible right now.
void ResultsTableView::writeSelection()
{
    if (m_syncingSelection)
        return;
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    std::optional<QUuid> selection;
    if (!rows.isEmpty()) {
        const QUuid id = rows.first().data(ResultsTableModel::ItemIdRole).toUuid();
        for (qsizetype row = 0; row < m_coordinator.results().filteredCount(); ++row) {
            if (m_coordinator.results().filteredItemAt(row).id == id) {
                selection = id;
                break;
            }
        }
    }
    m_coordinator.filters().setSelection(selection);
}

void ResultsTableView::showSelection()
{
    const std::optional<QUuid> &selection = m_coordinator.results().selection();
    const int row = selection ? m_model->rowOf(*selection) : -1;
    const QModelIndexList current = m_table->selectionModel()->selectedRows();
    if (row < 0 && current.isEmpty())
        return;
    if (row >= 0 && current.size() == 1 && current.first().row() == row)
        return;
    m_syncingSelection = true;
    if (row < 0) {
        m_table->selectionModel()->clearSelection();
    } else {
        const QModelIndex index = m_model->index(row, 0);
        m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        m_table->scrollTo(index);
    }
    m_syncingSelection = false;
}

void ResultsTableView::updateSpinner()
{
    const bool checking = m_model->isCheckingAnyRow();
    // Starting a running timer would restart its interval, and frequent dataChanged signals could
    // then hold back the next step of the animation.
    if (checking && !m_spinner->isActive())
        m_spinner->start();
    else if (!checking)
        m_spinner->stop();
}

void ResultsTableView::keepMinimumWidth(int column, int, int newSize)
{
    if (column == ResultsTableModel::columnCount_ - 1)
        return; // sized by fitColumns
    if (newSize < kColumnWidths[column].narrowest)
        m_table->horizontalHeader()->resizeSection(column, kColumnWidths[column].narrowest);
}

std::unique_ptr<QMenu> ResultsTableView::contextMenuFor(const QList<QUuid> &ids)
{
    auto menu = std::make_unique<QMenu>(this);
    if (ids.isEmpty())
        return menu;
    const QList<ScanItem> &items = m_coordinator.results().items();
    const auto found = std::find_if(items.cbegin(), items.cend(),
                                    [&](const ScanItem &item) { return item.id == ids.first(); });
    if (found == items.cend())
        return menu;
    const ScanItem item = *found;
    menu->addAction(revealInFileManagerTitle(), this,
                    [this, item] { m_coordinator.actions().revealInFinder(item); });
    if (offersUpdateCheck(item)) {
        menu->addAction(viewText("Update prüfen"), this,
                        [this, id = item.id] { m_coordinator.updateChecks().checkUpdate(id); });
    }
    return menu;
}

void ResultsTableView::showContextMenu(const QPoint &position)
{
    // The position is in viewport coordinates, which indexAt expects and from which it is mapped
    // to the screen below.
    const QModelIndex index = m_table->indexAt(position);
    QList<QUuid> ids;
    if (index.isValid())
        ids.append(index.data(ResultsTableModel::ItemIdRole).toUuid());
    // exec() blocks until the menu closes, so a local owner is enough and the menu is deleted on
    // return. A click below the last row gives no id and thus opens nothing.
    const std::unique_ptr<QMenu> menu = contextMenuFor(ids);
    if (!menu->isEmpty())
        menu->exec(m_table->viewport()->mapToGlobal(position));
}

} // namespace archvane
