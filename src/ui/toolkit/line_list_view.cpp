/*
 * Shows a list of strings, one font line per row, in a view whose fixed height follows its
 * content. setLines fills the model and then calls fitHeight; a font change calls it again. The
 * delegate's row height and lineHeight both come from the font's height, and the computed view
 * height relies on their agreement.
 */
#include "ui/toolkit/line_list_view.h"

#include "ui/toolkit/text_styles.h"

#include <QEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>

namespace archvane {
namespace {

// One line of the font per row, and the whole text as the tooltip.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), option.fontMetrics.height()};
    }
};

class TooltipModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The tooltip is answered with the row's display text, so no second copy is stored.
        return QStringListModel::data(index, role == Qt::ToolTipRole ? Qt::DisplayRole : role);
    }
};

} // namespace

LineListView::LineListView(int visibleLines, QWidget *parent)
    : QListView(parent), m_visibleLines(visibleLines), m_model(new TooltipModel(this))
{
    setModel(m_model);
    setItemDelegate(new LineDelegate(this));
    // Lets the view measure one row for all, which holds because the delegate's height depends on
    // the font alone.
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideMiddle);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    // The width hint is ignored, so a long line cannot widen the surrounding layout.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void LineListView::setLines(const QStringList &lines)
{
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString &line : lines)
        shown.append(shownText(line));
    m_model->setStringList(shown);
    fitHeight();
}

int LineListView::lineHeight() const { return fontMetrics().height(); }

void LineListView::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeight();
}

void LineListView::fitHeight()
{
    // With a limit of 5, 12 lines give five rows and a scroll range, 3 lines give three rows, and
    // an empty list leaves only the frame.
    const int lines = qMin(m_model->rowCount(), m_visibleLines);
    setFixedHeight(lines * lineHeight() + 2 * frameWidth());
}

} // namespace archvane
