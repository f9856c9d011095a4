/*
 * A button whose size comes from the layout set on it and whose painting is an optional card plus
 * a grey veil while pressed.
 */
#include "ui/toolkit/plain_button.h"

#include <QLayout>
#include <QPainter>

namespace archvane {

PlainButton::PlainButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab only; a click does not move the keyboard focus here.
    setFocusPolicy(Qt::TabFocus);
}

void PlainButton::setBackground(std::optional<CardLook> look)
{
    m_background = look;
    update();
}

QSize PlainButton::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(16, 16); }

QSize PlainButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(16, 16);
}

void PlainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background)
        paintCardBackground(painter, QRectF(rect()), *m_background, palette());
    if (isDown())
        painter.fillRect(rect(), QColor(128, 128, 128, 30));
}

} // namespace archvane
