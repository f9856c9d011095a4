/*
 * Draws the name, assessment and update cells of the results table itself and leaves the other
 * columns to the style. paint() has the style draw the row's background first and then hands over
 * to the method for the column, which reads the symbol, text and state through the model's roles.
 * textPlace() decides where a text goes and in which font, for the drawing as well as for the test
 * whether it is cut short, so the tooltip agrees with what is seen. A click on an unchecked,
 * checkable update cell becomes the checkRequested signal.
 */
#include "ui/results_table_delegate.h"

#include "model/update_check_result.h"
#include "ui/results_table_model.h"
#include "ui/toolkit/colours.h"
#include "ui/toolkit/symbols.h"
#include "ui/toolkit/text_styles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <QToolTip>

#include <optional>

using namespace Qt::StringLiterals;

namespace archvane {
namespace {

// Used by textPlace and by the paint methods alike; both have to reckon with the same padding and
// icon size, or text and symbol would overlap.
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

QIcon::Mode iconMode(const QStyleOptionViewItem &option)
{
    return (option.state & QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal;
}

// On a selected row every tint gives way to the highlighted-text colour, so there only the symbol
// and the words tell the states apart.
QColor tinted(const QStyleOptionViewItem &option, Tint tint)
{
    return textColour(option, tintColour(tint, option.palette));
}

void drawSymbol(QPainter *painter, const QString &name, const QColor &colour, const QRect &box,
                int size)
{
    // Rendered for the device's pixel ratio, so the symbol stays sharp on a high-resolution
    // screen. It sits at the left edge of the box and in the middle of its height: a size of 15 in
    // a height of 41 starts 13 below the top.
    const QPixmap pixmap = symbolPixmap(name, colour, size, painter->device()->devicePixelRatioF());
    painter->drawPixmap(box.x(), box.y() + (box.height() - size) / 2, pixmap);
}

// Breaks the layout's text into at most `maxLines` lines of `width` and gives the last one's
// text cut short with "…" when the text does not fit, else nothing. The lines keep their
// shaped glyphs, so drawing them shapes nothing again.
std::optional<QString> breakLines(QTextLayout &layout, int width, int maxLines)
{
    layout.beginLayout();
    int lines = 0;
    for (; lines < maxLines; ++lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
    }
    // Asks for one line more than allowed; getting it means that text is left over. That extra
    // line stays in the layout and counts in its lineCount().
    const bool truncated = lines == maxLines && layout.createLine().isValid();
    layout.endLayout();
    if (lines == 0)
        return std::nullopt;
    // Even with no text left over, the last line can be too wide, since a single long word is not
    // broken. The shortened text runs from the start of this line to the end of the whole text:
    // with two lines allowed and three needed, the second line is replaced by the rest, cut to the
    // width.
    const QTextLine last = layout.lineAt(lines - 1);
    if (!truncated && last.naturalTextWidth() <= width)
        return std::nullopt;
    return QFontMetrics(layout.font())
        .elidedText(layout.text().mid(last.textStart()), Qt::ElideRight, width);
}

// The text in at most `maxLines` lines vertically centred in the rectangle; the width its
// first line takes.
qreal drawWrapped(QPainter *painter, const QString &text, const QFont &font, const QRect &rect,
                  int maxLines)
{
    QTextLayout layout(text, font);
    const std::optional<QString> elided = breakLines(layout, rect.width(), maxLines);
    // Leaves out the extra line that breakLines may have added to test for more text.
    const int lines = qMin(layout.lineCount(), maxLines);
    const QFontMetrics metrics(font);
    // Centres the block of lines: two lines of 16 in a height of 40 begin 4 below the top.
    int y = rect.y() + (rect.height() - lines * metrics.lineSpacing()) / 2;
    painter->setFont(font);
    for (int i = 0; i < lines; ++i) {
        const QRect box(rect.x(), y, rect.width(), metrics.lineSpacing());
        if (elided && i == lines - 1) {
            painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, *elided);
        } else {
            QTextLine line = layout.lineAt(i);
            // The line's own position is zero, so the point given to draw alone decides where it
            // appears.
            line.setPosition(QPointF(0, 0));
            line.draw(painter, QPointF(box.x(), box.y() + (box.height() - line.height()) / 2));
        }
        y += metrics.lineSpacing();
    }
    return lines == 0 ? 0 : layout.lineAt(0).naturalTextWidth();
}

// An empty symbol means that there is no icon to draw; for a running check the cell draws an arc
// instead.
struct UpdateLook {
    QString symbol;
    Tint tint = Tint::secondary;
    QFont font;
};

// checkable matters only for a result not yet checked: it then gets the accent colour and the
// larger callout font of a link. The other cases return before it is looked at.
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
    if (checkable)
        return {{}, Tint::accent, textFont(TextStyle::callout)};
    return {{}, Tint::secondary, textFont(TextStyle::caption)};
}

// Has to agree with the case in which updateLook gives the look of a link; otherwise a text would
// look clickable and do nothing, or the other way round.
bool showsCheckLink(const QModelIndex &index)
{
    return index.column() == ResultsTableModel::updateColumn &&
           Case(index.data(ResultsTableModel::UpdateCaseRole).toInt()) == Case::notChecked &&
           index.data(ResultsTableModel::CheckableRole).toBool();
}

} // namespace

// Where a cell's text goes and in which font: after the symbol, before the eye badge.
struct ResultsTableDelegate::TextPlace {
    QRect area;
    QFont font;
    // One line unless a column asks for more, as the assessment does with two.
    int maxLines = 1;
};

// The one place that reckons the room for a cell's text; a change here affects the drawing, the
// place of the eye badge and the tooltip together.
ResultsTableDelegate::TextPlace ResultsTableDelegate::textPlace(const QStyleOptionViewItem &option,
                                                                const QModelIndex &index) const
{
    QRect area = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    switch (index.column()) {
    case ResultsTableModel::nameColumn: {
        // Room for the icon and a gap: 15 + 6 = 21, so in a cell that starts at 100 the name
        // starts at 127, padding included. The eye badge takes the same amount off the right side,
        // so a long name is cut short before it.
        area.setLeft(area.left() + kIconSize + 6);
        if (index.data(ResultsTableModel::HiddenDependencyRole).toBool())
            area.setRight(area.right() - kIconSize - 6);
        return {area, textFont(TextStyle::body)};
    }
    case ResultsTableModel::assessmentColumn:
        area.adjust(kIconSize + 6, 2, 0, -2);
        return {area, textFont(TextStyle::body), 2};
    case ResultsTableModel::updateColumn: {
        const auto resultCase = Case(index.data(ResultsTableModel::UpdateCaseRole).toInt());
        const UpdateLook look =
            updateLook(resultCase, index.data(ResultsTableModel::CheckableRole).toBool());
        // A running check has no symbol name but still needs the room for its arc. The width is
        // the font's height, the same measure that paintUpdate uses for the icon, plus a gap of 4.
        if (resultCase == Case::checking || !look.symbol.isEmpty())
            area.setLeft(area.left() + QFontMetrics(look.font).height() + 4);
        return {area, look.font};
    }
    default:
        break;
    }
    // The plain cells, as the style draws them.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Qt's common style keeps this margin at both sides when it draws an item's text, so it is
    // taken off here to measure the width the text really gets.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return {style->subElementRect(QStyle::SE_ItemViewItemText, &plain, widget)
                .adjusted(margin, 0, -margin, 0),
            plain.font};
}

// Lays the text out just as drawing would, but draws nothing. It works for the plain columns too,
// through the default branch of textPlace.
bool ResultsTableDelegate::isCutShort(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const TextPlace place = textPlace(option, index);
    QTextLayout layout(index.data().toString(), place.font);
    return breakLines(layout, place.area.width(), place.maxLines).has_value();
}

qreal ResultsTableDelegate::drawCellText(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const TextPlace place = textPlace(option, index);
    return drawWrapped(painter, index.data().toString(), place.font, place.area, place.maxLines);
}

void ResultsTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &cellOption,
                                 const QModelIndex &index) const
{
    // The row is what is selected and the table's focus ring shows the focus: the style's
    // frame around the current cell would shade that one cell apart from its row.
    QStyleOptionViewItem option = cellOption;
    option.state &= ~QStyle::State_HasFocus;
    // Two options are kept: base gets the model's data and then loses text and icon for the
    // background, while option goes on unfilled to the methods that draw the content.
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    switch (index.column()) {
    case ResultsTableModel::nameColumn:
    case ResultsTableModel::assessmentColumn:
    case ResultsTableModel::updateColumn:
        break;
    default:
        // Gets option and not base, since the base class fills in the model's data itself.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row background and selection, without text or icon.
    base.text.clear();
    base.icon = QIcon();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    // The methods below change the pen, the font and the render hint; restore keeps that from
    // reaching the next cell.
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
    const QRect cell = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter,
               QRect(cell.x(), cell.y() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize),
               Qt::AlignCenter, iconMode(option));
    // Set before the text is drawn, since drawCellText uses whatever pen the painter has.
    painter->setPen(textColour(option, option.palette.color(QPalette::Text)));
    const qreal nameWidth = drawCellText(painter, option, index);
    if (nameWidth > 0 && index.data(ResultsTableModel::HiddenDependencyRole).toBool()) {
        const TextPlace place = textPlace(option, index);
        // The badge follows the name rather than standing at the cell's edge: a name 80.3 wide is
        // rounded up to 81, and with the gap of 6 the badge starts 87 after the start of the text.
        const QRect box(place.area.x() + qCeil(nameWidth) + 6, place.area.y(), kIconSize,
                        place.area.height());
        drawSymbol(painter, u"eye.trianglebadge.exclamationmark"_s, tinted(option, Tint::yellow),
                   box, kIconSize);
    }
}

void ResultsTableDelegate::paintAssessment(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    // The inset of 2 above and below is the same as in textPlace, so the icon is centred on the
    // same area as the verdict.
    const QRect cell = option.rect.adjusted(kPadding, 2, -kPadding, -2);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter,
               QRect(cell.x(), cell.y() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize),
               Qt::AlignCenter, iconMode(option));
    painter->setPen(textColour(option, option.palette.color(QPalette::Text)));
    drawCellText(painter, option, index);
}

void ResultsTableDelegate::paintUpdate(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const QRect cell = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    const auto resultCase = Case(index.data(ResultsTableModel::UpdateCaseRole).toInt());
    const UpdateLook look =
        updateLook(resultCase, index.data(ResultsTableModel::CheckableRole).toBool());
    const QColor colour = tinted(option, look.tint);
    const int iconSize = QFontMetrics(look.font).height();

    if (resultCase == Case::checking) {
        // A small indeterminate indicator: an arc that the table turns while checks run.
        const QRectF ring(cell.x() + 1, cell.y() + (cell.height() - iconSize) / 2.0 + 1,
                          iconSize - 2, iconSize - 2);
        painter->setPen(QPen(withOpacity(colour, 0.25), 2));
        painter->drawEllipse(ring);
        painter->setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, hence the factor 16. Zero is at three o'clock
        // and negative angles run clockwise, so a growing phase turns the arc of 100 degrees
        // clockwise; at phase 90 it starts at six o'clock. The ring is inset by 1 to keep the pen
        // of width 2 inside the icon's square.
        painter->drawArc(ring, -m_spinnerPhase * 16, 100 * 16);
    } else if (!look.symbol.isEmpty()) {
        drawSymbol(painter, look.symbol, colour, cell, iconSize);
    }
    painter->setPen(colour);
    drawCellText(painter, option, index);
}

QSize ResultsTableDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // The style's own height is the lower limit. With a line spacing of 17, the row is at least 2
    // * 17 + 10 = 44 high, which leaves room for the insets of the assessment cell.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Room for a verdict of two lines.
    size.setHeight(
        qMax(size.height(), 2 * QFontMetrics(textFont(TextStyle::body)).lineSpacing() + 10));
    return size;
}

// A text cut short shows the whole of it, above the cell's own tooltip if it has one.
bool ResultsTableDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The whole text comes first, then the cell's own tooltip, with a blank line between them.
    // With neither, a tooltip still open from another cell is hidden and the event is left
    // unhandled.
    QStringList parts;
    if (isCutShort(option, index))
        parts << index.data().toString();
    if (const QString own = index.data(Qt::ToolTipRole).toString(); !own.isEmpty())
        parts << own;
    if (parts.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), parts.join(u"\n\n"_s), view->viewport(), option.rect);
    return true;
}

bool ResultsTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                       const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The type is tested first, as the cast to a mouse event is valid only after that. A left
    // click anywhere in the cell counts, not just one on the words. The signal carries the item's
    // id, which does not depend on the row's place in the table.
    if (event->type() == QEvent::MouseButtonRelease && showsCheckLink(index) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Q_EMIT checkRequested(index.data(ResultsTableModel::ItemIdRole).toUuid());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace archvane
