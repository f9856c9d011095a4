/*
 * A button that paints only an optional card and a pressed shade, leaving its label to the child
 * widgets in its layout. Its size hints come from that layout, with 16 by 16 standing in when
 * there is none.
 */
#include "ui/toolkit/plain_button.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

namespace archvane {

PlainButton::PlainButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a mouse click does not move the focus to it.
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

// A list row or a tile is a choice, not a dialog's button: Return picks it as Space does.
void PlainButton::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier, so that flag is masked out before the test.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Holding the key down clicks once; the repeats go to the base class.
    if (isReturn && plain && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace archvane
