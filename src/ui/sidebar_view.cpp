/*
 * Builds the sidebar from the coordinator's state: system facts on top, then rows for the status,
 * kind and vendor filters, with a brand footer that does not scroll. filterRows() turns the result
 * list into plain descriptions, and both rebuild() and refresh() work from it: rebuild() makes the
 * widgets, refresh() writes new counts and choices into them while names and order stay the same.
 * A click writes to the coordinator's filters, and the signals of the result list bring the change
 * back to the rows. m_filterButtons must stay parallel to filterRows(), because refresh() pairs
 * the two by index.
 */
#include "ui/sidebar_view.h"

#include "coordinator/scan_coordinator.h"
#include "model/volume_halves.h"
#include "ui/brand.h"
#include "ui/model_presentation.h"
#include "ui/toolkit/card.h"
#include "ui/toolkit/focus_group.h"
#include "ui/toolkit/plain_button.h"
#include "ui/toolkit/styled_label.h"
#include "ui/toolkit/symbol_view.h"
#include "ui/toolkit/text_styles.h"
#include "ui/view_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

std::optional<CardLook> rowLook(bool active)
{
    if (!active)
        return std::nullopt;
    return filledCard(6, Tint::accent, 0.18);
}

// The prefix keeps scanned names apart from the fixed row names: a vendor called "all" becomes
// "vendor:all", which differs from "vendors:all".
QString vendorRowName(const QString &vendor) { return u"vendor:"_s + vendor; }

} // namespace

SidebarView::SidebarView(ScanCoordinator &coordinator, QWidget *parent)
    : QWidget(parent), m_coordinator(coordinator), m_list(new QWidget),
      m_focusGroup(new FocusGroup(Qt::Vertical, this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_list);
    // Neither the viewport nor the list paints a background, so the column's AlternateBase shows
    // through. The list's flag is cleared after setWidget(), which switches it on.
    scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);

    // The brand footer on a card: the application icon, the name and the maker.
    auto *footer = new Card(filledCard(12, Tint::accent, 0.10, true));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 10, 12, 10);
    footerRow->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(applicationIconPixmap(34, devicePixelRatioF()));
    icon->setFixedSize(34, 34);
    footerRow->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(new StyledLabel(u"Archvane"_s, TextStyle::headline));
    names->addWidget(
        new StyledLabel(u"by Quillmere Software"_s, TextStyle::caption2, Tint::secondary));
    footerRow->addLayout(names, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll, 1);
    auto *footerBox = new QVBoxLayout;
    footerBox->setContentsMargins(10, 12, 10, 8);
    footerBox->addWidget(footer);
    layout->addLayout(footerBox);

    for (auto signal : {&ResultList::itemsChanged, &ResultList::statusFilterChanged,
                        &ResultList::kindFilterChanged, &ResultList::vendorFilterChanged,
                        &ResultList::nativeCounterpartKeysChanged})
        connect(&coordinator.results(), signal, this, &SidebarView::refresh);
    // refresh() compares names and not titles, so after a language change it could leave the old
    // titles standing; the rows have to be made again.
    connect(&ViewLanguage::instance(), &ViewLanguage::languageChanged, this, &SidebarView::rebuild);
    rebuild();
}

PlainButton *SidebarView::row(const QString &name) const
{
    return m_list->findChild<PlainButton *>(name);
}

// Remaking every row costs more than a frame's worth of the UI thread after each scan, while
// a new scan of the same Mac mostly changes counts only.
void SidebarView::refresh()
{
    const QList<FilterRow> rows = filterRows();
    // Compares the names pair by pair, so a row that is added, gone or moved makes the lists
    // differ, while a new count or choice does not: a kind row going from 12 to 15 items stays in
    // place.
    const bool sameRows =
        std::ranges::equal(rows, m_filterButtons, {}, &FilterRow::name, &QObject::objectName);
    // The rows alone cannot tell this: with the vendors folded, filterRows() holds no vendor row
    // whether the disclosure is shown or not. The system facts are no filter rows either and are
    // compared as a whole.
    if (!sameRows || vendorSectionShown() != m_shownVendorSection ||
        !(m_coordinator.systemInfo() == m_shownSystem)) {
        rebuild();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        updateFilterRow(m_filterButtons.at(i), rows.at(i));
    // While the focus is inside the list, its row stays the current one; otherwise Tab is to enter
    // at the chosen status.
    const QWidget *focused = QApplication::focusWidget();
    if (!focused || !m_list->isAncestorOf(focused))
        m_focusGroup->setCurrent(activeStatusRow());
}

// Everything is read anew from the coordinator, so counts and sections follow each change.
void SidebarView::rebuild()
{
    // The focused row is made anew: the focus waits on the column meanwhile, so it neither
    // jumps to another region nor gets lost.
    const QWidget *focused = QApplication::focusWidget();
    // Kept as a name, since the widget itself goes away below. With the focus outside the list it
    // stays empty, and the focus is not touched.
    const QString focusedRow =
        focused && m_list->isAncestorOf(focused) ? focused->objectName() : QString();
    if (!focusedRow.isEmpty())
        setFocus(Qt::OtherFocusReason);
    // The old rows go later: a click on one of them may be what asked for this rebuild.
    delete m_list->layout();
    // Direct children are enough, as each takes its own children along. The layout is deleted
    // before this because a widget that still has one does not accept another.
    for (QWidget *old : m_list->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        // Out of the list at once, so that row() cannot find an old row under the name of its
        // successor before the deferred deletion runs.
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(10, 8, 10, 8);
    m_rows->setSpacing(1);
    addSystemSection();
    m_shownSystem = m_coordinator.systemInfo();

    const QList<FilterRow> rows = filterRows();
    m_shownVendorSection = vendorSectionShown();
    m_filterButtons.clear();
    // The sections run in the order in which filterRows() lists them, so appending here gives
    // m_filterButtons the same order. Changing one of the two without the other breaks the pairing
    // by index in refresh().
    for (Section section : {Section::status, Section::kind, Section::vendor}) {
        const bool any = std::ranges::any_of(
            rows, [section](const FilterRow &row) { return row.section == section; });
        // The kind header needs rows below it. The vendor disclosure does not: folded, the section
        // has no rows, yet the button must stay so that it can be unfolded.
        if (section == Section::status)
            addSectionHeader(viewText("Status"));
        else if (section == Section::kind && any)
            addSectionHeader(viewText("Nach Art"));
        else if (section == Section::vendor && m_shownVendorSection)
            addVendorDisclosure();
        for (const FilterRow &row : rows) {
            if (row.section != section)
                continue;
            m_filterButtons.append(addFilterRow(row));
        }
    }
    m_rows->addStretch(1);

    QList<QWidget *> members;
    // Going through the layout gives the members in display order, with the vendor disclosure,
    // which is not in m_filterButtons. Headers, the system box and the stretch, whose widget is
    // null, fail the cast.
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto *button = qobject_cast<PlainButton *>(m_rows->itemAt(i)->widget()))
            members.append(button);
    }
    m_focusGroup->setMembers(members, activeStatusRow());
    if (focusedRow.isEmpty())
        return;
    // Shown now rather than when the layout gets round to it, so the focus can go back.
    for (QWidget *member : std::as_const(members))
        member->show();
    // The new row of the same name takes the focus. When it is gone, as a vendor row is once the
    // kind filter is taken off, the entry of the group takes it instead.
    if (PlainButton *again = row(focusedRow))
        again->setFocus(Qt::OtherFocusReason);
    else if (QWidget *entry = m_focusGroup->entry())
        entry->setFocus(Qt::OtherFocusReason);
}

void SidebarView::addSectionHeader(const QString &title)
{
    auto *header = new StyledLabel(title, TextStyle::caption, Tint::secondary, QFont::DemiBold);
    header->setContentsMargins(6, m_rows->count() == 0 ? 2 : 12, 0, 4);
    m_rows->addWidget(header);
}

void SidebarView::addSystemSection()
{
    const SystemInfo &system = m_coordinator.systemInfo();
    addSectionHeader(viewText("System"));
    auto *box = new QWidget;
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(6, 2, 6, 2);
    lines->setSpacing(6);
    const auto addLine = [lines](const QString &name, const QString &symbol, const QString &title) {
        auto *line = new SymbolLabel(symbol, title);
        line->setObjectName(name);
        line->setTextStyle(TextStyle::callout);
        lines->addWidget(line);
        return line;
    };
    // Only what is true of the system described: a scanned volume names itself and does not
    // tell its Mac's processor; a machine that is no Mac says what it is.
    if (system.volumeName)
        addLine(u"system:volume"_s, u"externaldrive"_s,
                viewText("Volume „%1“", shownText(*system.volumeName)));
    // Which halves of a split disk are read; a missing half is a warning.
    const std::optional<QString> dataVolume =
        system.dataVolumeName ? std::optional(shownText(*system.dataVolumeName)) : std::nullopt;
    if (const QString halves =
            volumeHalvesText(system.volumeHalves, shownText(system.volumeName.value_or(QString())),
                             dataVolume, viewText);
        !halves.isEmpty()) {
        auto *note = new StyledLabel(halves, TextStyle::caption,
                                     system.volumeHalves == VolumeHalves::both ? Tint::secondary
                                                                               : Tint::orange);
        note->setObjectName(u"system:volumeHalves"_s);
        note->setWordWrap(true);
        lines->addWidget(note);
    }
    // The cases exclude one another, with a foreign host before the Mac processors. When there is
    // no other host and the processor is not known, no line is added.
    if (system.otherHost)
        addLine(
            u"system:processor"_s, u"desktopcomputer"_s,
            viewText("%1-Rechner (%2)").arg(system.otherHost->system, system.otherHost->processor));
    else if (system.processorKnown && system.isAppleSilicon)
        addLine(u"system:processor"_s, u"cpu"_s, viewText("Apple Silicon"));
    else if (system.processorKnown)
        addLine(u"system:processor"_s, u"cpu.fill"_s, viewText("Intel-Mac"));
    SymbolLabel *rosetta =
        system.rosettaInstalled
            ? addLine(u"system:rosetta"_s, u"checkmark.seal"_s, viewText("Rosetta 2 installiert"))
            : addLine(u"system:rosetta"_s, u"seal"_s, viewText("Rosetta 2 nicht installiert"));
    rosetta->setTint(system.rosettaInstalled ? Tint::secondary : Tint::orange);
    if (!system.osVersion.isEmpty()) {
        auto *os =
            new StyledLabel(shownText(system.osVersion), TextStyle::caption, Tint::secondary);
        os->setObjectName(u"system:version"_s);
        os->setWordWrap(true);
        lines->addWidget(os);
    }
    m_rows->addWidget(box);
}

PlainButton *SidebarView::addFilterRow(const FilterRow &row)
{
    auto *button = new PlainButton;
    button->setObjectName(row.name);
    // As narrow as the column: the title gives way, not the count.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *line = new QHBoxLayout(button);
    line->setContentsMargins(6, 3, 6, 3);
    line->setSpacing(6);
    line->addWidget(new SymbolView(row.symbol, Tint(row.tint), 15));
    // The count stays in view: a name of the program's own that is longer than the column
    // wraps, so that every word of it is read; a scanned name, which may be of any length, is
    // cut short.
    auto *label = new StyledLabel(row.title, TextStyle::body);
    if (row.fit == TitleFit::wrap)
        label->setWordWrap(true);
    else
        label->setElided();
    line->addWidget(label, 1);
    auto *number = new StyledLabel(QString(), TextStyle::callout, Tint::secondary);
    number->setObjectName(u"count"_s);
    line->addWidget(number);
    // The function is copied into the connection and captures its filter, kind or vendor by value,
    // so it still works after the FilterRow is gone.
    connect(button, &QAbstractButton::clicked, this, row.choose);
    updateFilterRow(button, row);
    m_rows->addWidget(button);
    return button;
}

void SidebarView::updateFilterRow(PlainButton *button, const FilterRow &row)
{
    // A new button has no such property yet, which reads as false: an inactive new row keeps its
    // plain background, an active one gets its look here.
    const bool wasActive = button->property("active").toBool();
    button->setProperty("active", row.active);
    if (wasActive != row.active)
        button->setBackground(rowLook(row.active));
    auto *number = button->findChild<StyledLabel *>(u"count"_s, Qt::FindDirectChildrenOnly);
    const QString count = currentViewLocale().toString(row.count);
    // An unchanged number needs no further work, as title and count then make the same accessible
    // name. On a new row the label is still empty, so the first call goes on to set both.
    if (number->text() == count)
        return;
    number->setText(count);
    // What a screen reader says of the row: its title and its count.
    button->setAccessibleName(row.title + u", "_s + count);
}

PlainButton *SidebarView::activeStatusRow() const
{
    // The status rows stand first in the list, so the chosen status is met before an active kind
    // or vendor row.
    for (PlainButton *button : m_filterButtons) {
        if (button->property("active").toBool())
            return button;
    }
    return nullptr;
}

bool SidebarView::vendorSectionShown() const
{
    // A kind must be chosen first; filterRows() relies on this when it dereferences the chosen
    // kind for the row of all vendors.
    return m_coordinator.results().kindFilter() &&
           !m_coordinator.results().availableVendors().isEmpty();
}

// Describes the rows without touching a widget, so refresh() can compare before it decides. The
// choose functions ask the coordinator at the time of the click, as a row can outlive many changes
// of the filters.
QList<SidebarView::FilterRow> SidebarView::filterRows() const
{
    const ResultList &results = m_coordinator.results();
    QList<FilterRow> rows;
    for (StatusFilter filter : allStatusFilters()) {
        rows.append({Section::status, u"status:"_s + serializedName(filter), symbolName(filter),
                     int(statusFilterTint(filter)), title(filter),
                     results.statusFilterCount(filter), results.statusFilter() == filter,
                     TitleFit::wrap, [this, filter] {
                         if (m_coordinator.results().statusFilter() == filter)
                             return; // the list's selection does not change
                         m_coordinator.filters().setStatusFilter(filter);
                         m_coordinator.scans().logEvent(u"status_filter_changed"_s);
                     }});
    }

    const QList<ItemKind> kinds = results.availableKinds();
    if (kinds.isEmpty())
        return rows;
    const std::optional<ItemKind> chosenKind = results.kindFilter();
    rows.append({Section::kind, u"kind:all"_s, u"square.grid.2x2"_s, int(Tint::accent),
                 viewText("Alle Arten"), results.statusFilterCount(results.statusFilter()),
                 !chosenKind, TitleFit::wrap, [this] {
                     m_coordinator.filters().setKindFilter(std::nullopt);
                     m_coordinator.scans().logEvent(u"kind_filter_changed"_s);
                 }});
    for (ItemKind kind : kinds) {
        rows.append({Section::kind, u"kind:"_s + serializedName(kind), symbolName(kind),
                     int(Tint::accent), displayName(kind), results.kindCount(kind),
                     chosenKind == kind, TitleFit::wrap, [this, kind] {
                         // A click on the chosen kind takes the filter off again: the first click
                         // on a kind selects it, a second one goes back to all kinds.
                         const bool again = m_coordinator.results().kindFilter() == kind;
                         m_coordinator.filters().setKindFilter(again ? std::nullopt
                                                                     : std::optional(kind));
                         m_coordinator.scans().logEvent(u"kind_filter_changed"_s);
                     }});
    }

    // Folded, the vendor rows are not made at all, while a vendor filter already chosen stays in
    // force.
    if (!vendorSectionShown() || !m_vendorsExpanded)
        return rows;
    const std::optional<QString> chosenVendor = results.vendorFilter();
    rows.append({Section::vendor, u"vendors:all"_s, u"building.2"_s, int(Tint::accent),
                 viewText("Alle Hersteller"), results.kindCount(*chosenKind), !chosenVendor,
                 TitleFit::wrap, [this] {
                     if (m_coordinator.results().vendorFilter())
                         m_coordinator.filters().setVendorFilter(std::nullopt);
                     else
                         m_coordinator.filters().sanitizeSelection();
                     m_coordinator.scans().logEvent(u"vendor_filter_changed"_s);
                 }});
    for (const QString &vendor : results.availableVendors()) {
        // The name and the filter use the vendor as scanned; only the title passes through
        // shownText() and may be elided.
        rows.append({Section::vendor, vendorRowName(vendor), u"person.circle"_s, int(Tint::accent),
                     shownText(vendor), results.vendorCount(vendor), chosenVendor == vendor,
                     TitleFit::elide, [this, vendor] {
                         const bool again = m_coordinator.results().vendorFilter() == vendor;
                         m_coordinator.filters().setVendorFilter(again ? std::nullopt
                                                                       : std::optional(vendor));
                         m_coordinator.scans().logEvent(u"vendor_filter_changed"_s);
                     }});
    }
    return rows;
}

void SidebarView::addVendorDisclosure()
{
    auto *disclosure = new PlainButton;
    disclosure->setObjectName(u"vendors-disclosure"_s);
    auto *header = new QHBoxLayout(disclosure);
    header->setContentsMargins(6, 12, 6, 4);
    header->setSpacing(5);
    auto *label = new SymbolLabel(u"building.2"_s, viewText("Hersteller"));
    label->setTextStyle(TextStyle::caption, QFont::DemiBold);
    label->setTint(Tint::secondary);
    header->addWidget(label, 1);
    header->addWidget(
        new StyledLabel(m_vendorsExpanded ? u"▾"_s : u"▸"_s, TextStyle::caption, Tint::secondary));
    disclosure->setAccessibleName(viewText("Hersteller"));
    connect(disclosure, &QAbstractButton::clicked, this, [this] {
        // The flag belongs to the view and no coordinator signal follows, so the rebuild is called
        // here. It removes this very button during its own click, which the deferred deletion in
        // rebuild() allows for.
        m_vendorsExpanded = !m_vendorsExpanded;
        rebuild();
    });
    m_rows->addWidget(disclosure);
}

} // namespace archvane
