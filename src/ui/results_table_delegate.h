#pragma once

#include <QStyledItemDelegate>
#include <QUuid>

namespace archvane {

// Draws the three composed cells of the results table: the name with the kind's symbol
// and the eye badge, the assessment (urgency symbol and a verdict of up to two lines) and
// the update state; a click on the "Prüfen" link of an update cell asks for a check. A text
// cut short is whole in the cell's tooltip.
class ResultsTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The angle of the busy indicators of rows being checked; the table turns it.
    void setSpinnerPhase(int degrees) { m_spinnerPhase = degrees; }

Q_SIGNALS:
    void checkRequested(const QUuid &id);

private:
    struct TextPlace;
    TextPlace textPlace(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    bool isCutShort(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Draws the cell's text in its place; the width of its first line.
    qreal drawCellText(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const;
    void paintName(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const;
    void paintAssessment(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const;
    void paintUpdate(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index) const;

    int m_spinnerPhase = 0;
};

} // namespace archvane
