/*
 * Paints a rounded panel from the layers a CardLook asks for: material, tint fill and outline, in
 * that order, so the outline stays on top.
 */
#include "ui/card.h"

#include <QPainter>
#include <QPainterPath>

namespace archvane {

Card::Card(CardLook look, QWidget *parent) : QWidget(parent), m_look(look) {}

void Card::setLook(const CardLook &look)
{
    m_look = look;
    update();
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half of the line falls outside it. Insetting by that half
    // keeps the outline within the widget: a width of 2 moves the shape in by 1.
    const qreal inset = m_look.outline ? m_look.outlineWidth / 2 : 0;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, m_look.cornerRadius, m_look.cornerRadius);

    if (m_look.material) {
        // White at alpha 16 of 255 lifts a dark background slightly; at 190 it covers a light one
        // by about three quarters.
        const bool dark = isDarkPalette(palette());
        painter.fillPath(path, dark ? QColor(255, 255, 255, 16) : QColor(255, 255, 255, 190));
    }
    if (m_look.fill)
        painter.fillPath(path,
                         withOpacity(tintColour(*m_look.fill, palette()), m_look.fillOpacity));
    if (m_look.outline) {
        QPen pen(withOpacity(tintColour(*m_look.outline, palette()), m_look.outlineOpacity),
                 m_look.outlineWidth);
        painter.setPen(pen);
        painter.drawPath(path);
    }
}

} // namespace archvane
