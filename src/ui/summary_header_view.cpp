/*
 * Shows the state of the scan as one of two pages: a progress bar with counts while a scan reports
 * progress, else a verdict line, five filter tiles and the time of the last scan. The constructor
 * lays out both pages with empty texts; refresh() then fills in what changes, on the signals of
 * session, results and language it is connected to. A click on the verdict line or a tile goes
 * through chooseFilter() to the coordinator, and the highlight follows from the signal that comes
 * back.
 */
#include "ui/summary_header_view.h"

#include "coordinator/scan_coordinator.h"
#include "ui/toolkit/focus_group.h"
#include "ui/toolkit/plain_button.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/symbol_view.h"
#include "ui/view_formats.h"
#include "ui/view_text.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

constexpr int kProgressSteps = 1000;

// A tile carries the title of its filter, the name the sidebar and the table use too.
struct TileSpec {
    QString symbol;
    Tint tint;
    StatusFilter filter;
    std::optional<Urgency> urgency; // none: the number of all items
};

// Built once and in display order. buildTiles() makes one tile for each entry, and refresh() uses
// the same index for m_tiles and this list, so the two must keep the same order and length.
const QList<TileSpec> &tileSpecs()
{
    static const QList<TileSpec> specs = {
        {u"square.grid.2x2"_s, Tint::secondary, StatusFilter::all, std::nullopt},
        {u"xmark.octagon.fill"_s, Tint::red, StatusFilter::breaksOnMacOS28,
         Urgency::breaksOnMacOS28},
        {u"exclamationmark.triangle.fill"_s, Tint::yellow, StatusFilter::partiallyAffected,
         Urgency::partiallyAffected},
        {u"arrow.2.squarepath"_s, Tint::blue, StatusFilter::switchToNative,
         Urgency::switchToNative},
        {u"checkmark.circle.fill"_s, Tint::green, StatusFilter::ready, Urgency::ready},
    };
    return specs;
}

CardLook tileLook(Tint tint, bool active)
{
    return outlinedCard(10, tint, active ? 0.95 : 0.30, active ? 2.0 : 1.0);
}

} // namespace

SummaryHeaderView::SummaryHeaderView(ScanCoordinator &coordinator, QWidget *parent)
    : QWidget(parent), m_coordinator(coordinator), m_pages(new QStackedLayout),
      m_progressPage(new QWidget), m_progressBar(new QProgressBar),
      m_counts(new StyledLabel({}, TextStyle::caption, Tint::secondary)),
      m_phase(new StyledLabel({}, TextStyle::caption, Tint::secondary)),
      m_attentionRow(new PlainButton),
      m_attentionText(new StyledLabel({}, TextStyle::callout, Tint::primary, QFont::Medium)),
      m_showLabel(new SymbolLabel(u"arrow.right.circle.fill"_s, {})), m_readyRow(new QWidget),
      m_readyText(new StyledLabel({}, TextStyle::callout, Tint::primary, QFont::Medium)),
      m_tileFocus(new FocusGroup(Qt::Horizontal, this)),
      m_lastScan(new StyledLabel({}, TextStyle::caption, Tint::secondary))
{
    // A: the running scan.
    m_progressBar->setRange(0, kProgressSteps);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(8);
    auto *progress = new QVBoxLayout(m_progressPage);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(4);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    bar->addWidget(m_progressBar, 1);
    // Room for large counts up front, so the row does not jump while they grow.
    m_counts->setMinimumWidth(m_counts->fontMetrics().horizontalAdvance(u"00.000/00.000"_s));
    m_counts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(m_counts);
    progress->addLayout(bar);
    progress->addWidget(m_phase);
    progress->addStretch(1);

    // B: the verdict, the tiles and the last scan time.
    auto *summaryPage = new QWidget;
    auto *summary = new QVBoxLayout(summaryPage);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(10);

    auto *attention = new QHBoxLayout(m_attentionRow);
    attention->setContentsMargins(0, 2, 0, 2);
    attention->setSpacing(8);
    attention->addWidget(new SymbolView(u"exclamationmark.bubble.fill"_s, Tint::orange, 16));
    attention->addWidget(m_attentionText);
    attention->addWidget(m_showLabel);
    attention->addStretch(1);
    m_showLabel->setTextStyle(TextStyle::callout, QFont::DemiBold);
    m_showLabel->setTint(Tint::orange);
    connect(m_attentionRow, &QAbstractButton::clicked, this,
            [this] { chooseFilter(StatusFilter::needsAttention); });
    summary->addWidget(m_attentionRow);

    auto *ready = new QHBoxLayout(m_readyRow);
    ready->setContentsMargins(0, 2, 0, 2);
    ready->setSpacing(8);
    ready->addWidget(new SymbolView(u"checkmark.seal.fill"_s, Tint::green, 16));
    ready->addWidget(m_readyText);
    ready->addStretch(1);
    summary->addWidget(m_readyRow);

    auto *tileRow = new QWidget;
    buildTiles(tileRow);
    summary->addWidget(tileRow);
    summary->addWidget(m_lastScan);

    // The order counts: refresh() reaches the summary page as widget(1). A stacked layout asks for
    // the size of its largest page, so switching pages does not by itself change the height of the
    // header.
    m_pages->addWidget(m_progressPage);
    m_pages->addWidget(summaryPage);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addLayout(m_pages);

    // The urgency counts follow the native-counterpart keys, which change after the items.
    for (auto signal : {&ScanSession::isScanningChanged, &ScanSession::progressChanged,
                        &ScanSession::lastScanDateChanged})
        connect(&coordinator.session(), signal, this, &SummaryHeaderView::refresh);
    for (auto signal : {&ResultList::itemsChanged, &ResultList::statusFilterChanged,
                        &ResultList::nativeCounterpartKeysChanged})
        connect(&coordinator.results(), signal, this, &SummaryHeaderView::refresh);
    connect(&ViewLanguage::instance(), &ViewLanguage::languageChanged, this,
            &SummaryHeaderView::refresh);
    // Like a group of radio buttons, Tab enters the tiles at the chosen one, however chosen.
    connect(&coordinator.results(), &ResultList::statusFilterChanged, this, [this] {
        // The filter needsAttention, set by the verdict row, has no tile; no button matches then,
        // and Tab keeps the entry it had.
        for (const Tile &tile : std::as_const(m_tiles)) {
            if (tile.filter == m_coordinator.results().statusFilter())
                m_tileFocus->setCurrent(tile.button);
        }
    });
    refresh();
}

void SummaryHeaderView::buildTiles(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QList<QWidget *> buttons;
    for (const TileSpec &spec : tileSpecs()) {
        auto *button = new PlainButton;
        auto *count = new StyledLabel({}, TextStyle::title2, Tint::primary, QFont::Bold);
        auto *title = new StyledLabel({}, TextStyle::caption, Tint::secondary);
        auto *content = new QVBoxLayout(button);
        content->setContentsMargins(8, 10, 8, 10);
        content->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->setSpacing(5);
        top->addStretch(1);
        top->addWidget(new SymbolView(spec.symbol, spec.tint, 18));
        top->addWidget(count);
        top->addStretch(1);
        content->addLayout(top);
        content->addWidget(title, 0, Qt::AlignHCenter);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const StatusFilter filter = spec.filter;
        connect(button, &QAbstractButton::clicked, this, [this, filter] { chooseFilter(filter); });
        layout->addWidget(button, 1);
        m_tiles.append({spec.filter, button, count, title});
        buttons.append(button);
    }
    m_tileFocus->setMembers(buttons);
}

// Nothing is redrawn here: statusFilterChanged leads to refresh(), so a choice made elsewhere
// highlights the same tile. Unlike in the sidebar's status rows, a click on the chosen tile is
// passed on and logged too.
void SummaryHeaderView::chooseFilter(StatusFilter filter)
{
    m_coordinator.filters().setStatusFilter(filter);
    m_coordinator.scans().logEvent(u"status_filter_changed"_s);
}

void SummaryHeaderView::refresh()
{
    const std::optional<ScanProgress> &progress = m_coordinator.session().progress();
    // A scan that has not yet reported progress leaves the summary in place. The progress may be
    // dereferenced below because this check demands a value.
    const bool scanning = m_coordinator.session().isScanning() && progress.has_value();
    m_pages->setCurrentWidget(scanning ? m_progressPage : m_pages->widget(1));
    if (scanning) {
        // A total of 0 gives 0.0 instead of a division by zero, and the cap holds the bar at full
        // when more is completed than the total says: 130 of 120 counts as 1.0.
        const double fraction =
            progress->total > 0 ? qMin(1.0, double(progress->completed) / progress->total) : 0.0;
        // A folder walk counts files before it knows their total: a busy bar, the count alone.
        const bool counting = progress->total == 0 && progress->completed > 0;
        // A range from 0 to 0 is what puts QProgressBar into its busy state. The range is set on
        // each pass, so the steps come back once a total is known: 42 files without a total read
        // "42", while "42/900" fills 47 steps.
        m_progressBar->setRange(0, counting ? 0 : kProgressSteps);
        m_progressBar->setValue(qRound(fraction * kProgressSteps));
        const QLocale locale = currentViewLocale();
        m_counts->setText(counting ? locale.toString(progress->completed)
                                   : locale.toString(progress->completed) + u'/' +
                                         locale.toString(progress->total));
        m_phase->setText(progress->phaseText());
        // The summary texts wait until the scan is over, when isScanningChanged runs refresh()
        // again.
        return;
    }

    const bool hasItems = !m_coordinator.results().items().isEmpty();
    const int attention = m_coordinator.results().needsAttentionCount();
    // With items, exactly one of the two rows shows; without any, both are hidden, as an empty
    // list says nothing about being ready.
    m_attentionRow->setVisible(hasItems && attention > 0);
    m_readyRow->setVisible(hasItems && attention == 0);
    // The texts are set on each pass and not in the constructor, so that a change of language,
    // which is connected to refresh(), reaches them.
    m_attentionText->setText(
        viewText("%n Apps/Komponenten benötigen Rosetta 2.", nullptr, attention));
    m_attentionRow->setToolTip(viewText("Diese Apps anzeigen"));
    m_showLabel->setTitle(viewText("Anzeigen"));
    m_attentionRow->setAccessibleName(m_attentionText->text() + u' ' + viewText("Anzeigen"));
    m_attentionRow->setAccessibleDescription(viewText("Diese Apps anzeigen"));
    m_readyText->setText(viewText("Bereit – keine App ist auf Rosetta angewiesen."));

    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const TileSpec &spec = tileSpecs()[i];
        const Tile &tile = m_tiles[i];
        // The first tile has no urgency and counts all items, whatever filter is set; the others
        // count the items of their urgency.
        const int count = spec.urgency ? m_coordinator.results().urgencyCount(*spec.urgency)
                                       : int(m_coordinator.results().items().size());
        tile.count->setText(currentViewLocale().toString(count));
        tile.title->setText(title(spec.filter));
        // Read back from the labels, so both must be set before this: a count of 12 under the
        // title "Ready" would give "Ready: 12".
        tile.button->setAccessibleName(tile.title->text() + u": "_s + tile.count->text());
        tile.button->setBackground(
            tileLook(spec.tint, m_coordinator.results().statusFilter() == spec.filter));
    }

    const std::optional<QDateTime> &lastScan = m_coordinator.session().lastScanDate();
    m_lastScan->setVisible(lastScan.has_value());
    if (lastScan)
        m_lastScan->setText(viewText("Zuletzt aktualisiert: ") + abbreviatedDateTime(*lastScan));
}

bool SummaryHeaderView::showsProgress() const { return m_pages->currentWidget() == m_progressPage; }

// Outside a scan this still gives the last text shown, or an empty string when there was none;
// showsProgress() tells whether it is current.
QString SummaryHeaderView::progressCounts() const { return m_counts->text(); }

QString SummaryHeaderView::progressPhase() const { return m_phase->text(); }

QString SummaryHeaderView::verdictText() const
{
    // isVisibleTo() asks whether the row would show if this view did, so the answer holds in a
    // window that is not open yet. While the progress page is up, the summary page is hidden and
    // the result is empty.
    if (m_attentionRow->isVisibleTo(this))
        return m_attentionText->text();
    if (m_readyRow->isVisibleTo(this))
        return m_readyText->text();
    return {};
}

} // namespace archvane
