/*
 * Draws a row of titles as segments and lets the user pick one by mouse or arrow keys. segmentRect
 * computes the geometry for both painting and hit testing, so the area drawn is the area that
 * reacts. User input goes through pick, which selects and then signals, while setCurrentIndex
 * selects silently. Titles must be set before the index, because an index outside the present list
 * becomes -1.
 */
#include "ui/toolkit/segmented_control.h"

#include "ui/toolkit/colours.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace archvane {
namespace {

constexpr int kHeight = 26;
constexpr int kInset = 2;
constexpr int kTextPadding = 12;

} // namespace

SegmentedControl::SegmentedControl(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SegmentedControl::setTitles(const QStringList &titles)
{
    m_titles = titles;
    // A selection that still fits keeps its index, even if the title there has changed.
    if (m_current >= m_titles.size())
        m_current = -1;
    updateGeometry();
    update();
}

void SegmentedControl::setCurrentIndex(int index)
{
    const int bounded = index >= 0 && index < m_titles.size() ? index : -1;
    if (bounded == m_current)
        return;
    m_current = bounded;
    update();
}

QRect SegmentedControl::segmentRect(int index) const
{
    if (m_titles.isEmpty() || index < 0 || index >= m_titles.size())
        return {};
    // Each segment as wide as its title; the space beyond the size hint is shared evenly.
    const int extra = std::max(0, width() - sizeHint().width()) / int(m_titles.size());
    // Titles 40 and 60 wide give a hint of 4 + 64 + 84 = 152. At width 172 the extra is 20 / 2 =
    // 10 each, so the segments run from 2 to 76 and from 76 to 170. Integer division leaves a
    // remainder unused at the right.
    int left = kInset;
    for (int i = 0; i < index; ++i)
        left += fontMetrics().horizontalAdvance(m_titles.at(i)) + 2 * kTextPadding + extra;
    const int segmentWidth =
        fontMetrics().horizontalAdvance(m_titles.at(index)) + 2 * kTextPadding + extra;
    return QRect(left, kInset, segmentWidth, height() - 2 * kInset);
}

QSize SegmentedControl::sizeHint() const
{
    int total = 2 * kInset;
    for (const QString &title : m_titles)
        total += fontMetrics().horizontalAdvance(title) + 2 * kTextPadding;
    return {total, kHeight};
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const bool dark = isDarkPalette(pal);

    QPainterPath track;
    track.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    painter.fillPath(track, dark ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 16));

    // Each title is drawn after its knob, which would otherwise cover it.
    for (int i = 0; i < m_titles.size(); ++i) {
        const QRect segment = segmentRect(i);
        const bool selected = i == m_current;
        if (selected) {
            QPainterPath knob;
            knob.addRoundedRect(QRectF(segment), 5.5, 5.5);
            painter.fillPath(knob, dark ? QColor(0x63, 0x63, 0x66) : QColor(Qt::white));
            painter.setPen(QPen(dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 30), 0.8));
            painter.drawPath(knob);
        } else if (i > 0 && i - 1 != m_current) {
            // Separators only between two unselected segments.
            painter.setPen(QPen(tintColour(Tint::quaternary, pal), 1));
            // With four segments and index 1 selected, only segment 3 gets a line: 1 is the knob
            // and 2 touches it.
            painter.drawLine(segment.left(), segment.top() + 5, segment.left(),
                             segment.bottom() - 5);
        }
        painter.setPen(
            pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(segment, Qt::AlignCenter, m_titles.at(i));
    }
    if (hasFocus() && m_current >= 0) {
        painter.setPen(QPen(withOpacity(tintColour(Tint::accent, pal), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(segmentRect(m_current)).adjusted(1, 1, -1, -1), 5, 5);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_titles.size(); ++i) {
        // A press on the inset around the segments hits none of them and changes nothing.
        if (segmentRect(i).contains(event->position().toPoint())) {
            pick(i);
            return;
        }
    }
}

void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    if (m_titles.isEmpty())
        return QWidget::keyPressEvent(event);
    // From no selection (-1) either arrow picks index 0. At the ends the index stays, but
    // activated is emitted again.
    if (event->key() == Qt::Key_Left)
        pick(m_current <= 0 ? 0 : m_current - 1);
    else if (event->key() == Qt::Key_Right)
        pick(std::min(int(m_titles.size()) - 1, m_current + 1));
    else
        QWidget::keyPressEvent(event);
}

void SegmentedControl::pick(int index)
{
    // Select before the signal, so that a receiver already reads the new currentIndex.
    setCurrentIndex(index);
    Q_EMIT activated(index);
}

} // namespace archvane
