/*
 * Draws rounded card backgrounds from a CardLook, which the two helper functions fill in for the
 * usual cases. A Card stores its look and passes it, with its own palette, to
 * paintCardBackground() on each paint, so tints follow a change of palette. That function works on
 * any painter and area, and other widgets can share it.
 */
#include "ui/toolkit/card.h"

#include <QPainter>
#include <QPainterPath>

namespace archvane {

Card::Card(CardLook look, QWidget *parent) : QWidget(parent), m_look(look) {}

void Card::setLook(const CardLook &look)
{
    m_look = look;
    // Schedules a repaint; the new look appears when the event loop delivers it.
    update();
}

CardLook filledCard(qreal cornerRadius, Tint fill, qreal opacity, bool material)
{
    CardLook look;
    look.cornerRadius = cornerRadius;
    look.fill = fill;
    look.fillOpacity = opacity;
    look.material = material;
    return look;
}

CardLook outlinedCard(qreal cornerRadius, Tint outline, qreal opacity, qreal width)
{
    CardLook look;
    look.cornerRadius = cornerRadius;
    look.outline = outline;
    look.outlineOpacity = opacity;
    look.outlineWidth = width;
    look.material = true;
    return look;
}

void paintCardBackground(QPainter &painter, const QRectF &area, const CardLook &look,
                         const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width would fall outside. With a width of 2 the
    // shape shrinks by 1 on each side, and the outline ends exactly at the area's edge.
    const qreal inset = look.outline ? look.outlineWidth / 2 : 0;
    const QRectF shape = area.adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, look.cornerRadius, look.cornerRadius);

    // The veil goes first, so that the tinted fill lies over it.
    if (look.material) {
        const bool dark = isDarkPalette(palette);
        painter.fillPath(path, dark ? QColor(255, 255, 255, 16) : QColor(255, 255, 255, 190));
    }
    if (look.fill)
        painter.fillPath(path, withOpacity(tintColour(*look.fill, palette), look.fillOpacity));
    if (look.outline) {
        QPen pen(withOpacity(tintColour(*look.outline, palette), look.outlineOpacity),
                 look.outlineWidth);
        painter.setPen(pen);
        painter.drawPath(path);
    }
    painter.restore();
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintCardBackground(painter, QRectF(rect()), m_look, palette());
}

} // namespace archvane
