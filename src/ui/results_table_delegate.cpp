/*
 * Paints the name, assessment and update cells by hand and leaves the other columns to the base
 * delegate. paint() first lets the style draw an item without content, for background and
 * selection, then one of three helpers draws icon and text from the model's roles. Text and symbol
 * colours pass through textColour, so a selected row overrides the tints. The look of an update
 * cell and its click test both depend on the state and checkable roles, which ties updateLook to
 * showsCheckLink. The only state is the spinner phase, set from outside before a repaint.
 */
#include "ui/results_table_delegate.h"

#include "model/update_check_result.h"
#include "ui/results_table_model.h"
#include "ui/toolkit/colours.h"
#include "ui/toolkit/symbols.h"
#include "ui/toolkit/text_styles.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

constexpr int kPadding = 6;
constexpr int kIconSize = 15;

using Case = UpdateCheckResult::Case;

// The selected row draws its text in the highlighted-text colour.
QColor textColour(const QStyleOptionViewItem &option, QColor colour)
{
    if (option.state & QStyle::State_Selected)
        return option.palette.color(QPalette::HighlightedText);
    return colour;
}

// Resolves the tint with the option's own palette; in a selected row the result is dropped for the
// highlighted-text colour.
QColor tinted(const QStyleOptionViewItem &option, Tint tint)
{
    return textColour(option, tintColour(tint, option.palette));
}

// The pixmap is requested for the painter's device pixel ratio, so it matches the screen it is
// drawn on. It sits at the left edge of the box, centred vertically: size 15 in a box 42 high
// starts 13 below the top.
void drawSymbol(QPainter *painter, const QString &name, const QColor &colour, const QRect &box,
                int size)
{
    const QPixmap pixmap = symbolPixmap(name, colour, size, painter->device()->devicePixelRatioF());
    painter->drawPixmap(box.x(), box.y() + (box.height() - size) / 2, pixmap);
}

// Up to `maxLines` wrapped lines in the rectangle, vertically centred, the last elided.
void drawWrapped(QPainter *painter, const QString &text, const QFont &font, const QRect &rect,
                 int maxLines)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    // Each line needs its width before the next createLine(), which continues where the previous
    // line ended. The trim drops the space left at a wrap point.
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    // One line more than the limit is requested only to learn whether text is left over; it is not
    // drawn.
    const bool truncated = layout.createLine().isValid();
    layout.endLayout();
    if (lines.isEmpty())
        return;
    // A wrapped line normally fits the width, so eliding it alone would add no ellipsis; the text
    // that follows it has to be part of the elided string. The width test also catches a single
    // word too long to wrap.
    if (truncated || metrics.horizontalAdvance(lines.last()) > rect.width()) {
        const int start = int(text.indexOf(lines.last()));
        lines.last() = metrics.elidedText(text.mid(start), Qt::ElideRight, rect.width());
    }
    // Centres the lines as one block: two lines with a spacing of 16 in a rectangle 38 high start
    // 3 below its top.
    const int height = int(lines.size()) * metrics.lineSpacing();
    int y = rect.y() + (rect.height() - height) / 2;
    painter->setFont(font);
    for (const QString &line : lines) {
        painter->drawText(QRect(rect.x(), y, rect.width(), metrics.lineSpacing()),
                          Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}

struct UpdateLook {
    QString symbol;
    Tint tint = Tint::secondary;
    QFont font;
};

// Symbol, tint and font for an update state. An empty symbol makes paintUpdate start the text at
// the left edge, except for checking, where it draws the spinner instead.
UpdateLook updateLook(Case c, bool checkable)
{
    switch (c) {
    case Case::upToDate:
        return {u"checkmark.circle"_s, Tint::green, textFont(TextStyle::caption)};
    case Case::updateAvailable:
        return {u"arrow.up.circle.fill"_s, Tint::blue, textFont(TextStyle::caption, QFont::Medium)};
    case Case::failed:
        return {u"exclamationmark.triangle"_s, Tint::red, textFont(TextStyle::caption)};
    case Case::checking:
        return {{}, Tint::primary, textFont(TextStyle::caption)};
    case Case::noFeed:
        return {{}, Tint::secondary, textFont(TextStyle::caption)};
    case Case::notChecked:
        break;
    }
    // Reached only for notChecked: the accent tint and larger style mark the text as a link, under
    // the same condition that showsCheckLink tests. Change both together, or a cell looks
    // clickable without reacting.
    if (checkable)
        return {{}, Tint::accent, textFont(TextStyle::callout)};
    return {{}, Tint::secondary, textFont(TextStyle::caption)};
}

bool showsCheckLink(const QModelIndex &index)
{
    return index.column() == ResultsTableModel::updateColumn &&
           Case(index.data(ResultsTableModel::UpdateCaseRole).toInt()) == Case::notChecked &&
           index.data(ResultsTableModel::CheckableRole).toBool();
}

} // namespace

// The columns that are not composed get the untouched option, because the base class fills in its
// own copy from the index.
void ResultsTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    switch (index.column()) {
    case ResultsTableModel::nameColumn:
    case ResultsTableModel::assessmentColumn:
    case ResultsTableModel::updateColumn:
        break;
    default:
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row background and selection, without text or icon.
    base.text.clear();
    // initStyleOption took both from the model; left in place, the style would draw them beneath
    // the content painted below.
    base.icon = QIcon();
    // An option may carry no widget; the application style then stands in.
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    // The helpers change pen and font, and the view uses the same painter for the next cell, so
    // the state is restored afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.column() == ResultsTableModel::nameColumn)
        paintName(painter, option, index);
    else if (index.column() == ResultsTableModel::assessmentColumn)
        paintAssessment(painter, option, index);
    else
        paintUpdate(painter, option, index);
    painter->restore();
}

void ResultsTableDelegate::paintName(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // In a cell 240 wide the inset leaves 228, and the icon with its gap takes 21, so the text
    // gets 207, or 186 when a badge needs room too.
    QRect area = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter,
               QRect(area.x(), area.y() + (area.height() - kIconSize) / 2, kIconSize, kIconSize));
    area.setLeft(area.left() + kIconSize + 6);

    const bool badge = index.data(ResultsTableModel::HiddenDependencyRole).toBool();
    const int badgeWidth = badge ? kIconSize + 6 : 0;
    const QFont font = textFont(TextStyle::body);
    const QFontMetrics metrics(font);
    const QString name =
        metrics.elidedText(index.data().toString(), Qt::ElideRight, area.width() - badgeWidth);
    painter->setFont(font);
    painter->setPen(textColour(option, option.palette.color(QPalette::Text)));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, name);
    // The badge follows the end of the elided name, not the cell's right edge. Its width was
    // reserved before eliding, so a long name does not push it out of the cell.
    if (badge) {
        const QRect box(area.x() + metrics.horizontalAdvance(name) + 6, area.y(), kIconSize,
                        area.height());
        drawSymbol(painter, u"eye.trianglebadge.exclamationmark"_s, tinted(option, Tint::yellow),
                   box, kIconSize);
    }
}

// Uses the same body font that sizeHint measures; a different one here could make two lines taller
// than the row.
void ResultsTableDelegate::paintAssessment(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QRect area = option.rect.adjusted(kPadding, 2, -kPadding, -2);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter,
               QRect(area.x(), area.y() + (area.height() - kIconSize) / 2, kIconSize, kIconSize));
    area.setLeft(area.left() + kIconSize + 6);
    painter->setPen(textColour(option, option.palette.color(QPalette::Text)));
    drawWrapped(painter, index.data().toString(), textFont(TextStyle::body), area, 2);
}

void ResultsTableDelegate::paintUpdate(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QRect area = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    const auto resultCase = Case(index.data(ResultsTableModel::UpdateCaseRole).toInt());
    const UpdateLook look =
        updateLook(resultCase, index.data(ResultsTableModel::CheckableRole).toBool());
    const QColor colour = tinted(option, look.tint);
    // Symbol and spinner take the height of the text font, so they scale with the text beside
    // them.
    const int iconSize = QFontMetrics(look.font).height();

    if (resultCase == Case::checking) {
        // A small indeterminate indicator: an arc that the table turns while checks run.
        const QRectF ring(area.x() + 1, area.y() + (area.height() - iconSize) / 2.0 + 1,
                          iconSize - 2, iconSize - 2);
        // A faint full ring serves as the track for the arc. The rectangle is inset by 1 because
        // the pen is 2 wide and straddles the outline.
        painter->setPen(QPen(withOpacity(colour, 0.25), 2));
        painter->drawEllipse(ring);
        painter->setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign makes
        // a growing phase turn clockwise: phase 30 starts the 100 degree arc at -480.
        painter->drawArc(ring, -m_spinnerPhase * 16, 100 * 16);
        area.setLeft(area.left() + iconSize + 4);
    } else if (!look.symbol.isEmpty()) {
        drawSymbol(painter, look.symbol, colour, area, iconSize);
        area.setLeft(area.left() + iconSize + 4);
    }
    painter->setFont(look.font);
    painter->setPen(colour);
    painter->drawText(
        area, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(look.font).elidedText(index.data().toString(), Qt::ElideRight, area.width()));
}

// With a line spacing of 16 the height is at least 2 * 16 + 10 = 42. The table view also calls
// this with an invalid index to get one height for its rows.
QSize ResultsTableDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Room for a verdict of two lines.
    size.setHeight(
        qMax(size.height(), 2 * QFontMetrics(textFont(TextStyle::body)).lineSpacing() + 10));
    return size;
}

// The whole update cell is the click target, not just the drawn word. The event type is tested
// before the cast to QMouseEvent, and returning true marks the release as handled; other events go
// to the base class.
bool ResultsTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                       const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease && showsCheckLink(index) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Q_EMIT checkRequested(index.data(ResultsTableModel::ItemIdRole).toUuid());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace archvane
