/*
 * Writes the accent colour and white text into the button's own palette. This runs at construction
 * and again on each palette or parent change, since a stored colour does not follow the appearance
 * by itself.
 */
#include "ui/toolkit/prominent_button.h"

#include "ui/toolkit/colours.h"

#include <QEvent>
#include <QGuiApplication>

namespace archvane {

ProminentButton::ProminentButton(QWidget *parent) : QPushButton(parent) { applyTint(); }

void ProminentButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyTint();
}

void ProminentButton::applyTint()
{
    // The parent's palette decides light or dark; our own entries must not feed back.
    const QPalette base = parentWidget() ? parentWidget()->palette() : QGuiApplication::palette();
    const QColor accent = tintColour(Tint::accent, base);
    // setPalette below sends another PaletteChange, which calls this method again; on an enabled
    // button this match ends that round.
    if (palette().color(QPalette::Button) == accent)
        return;
    QPalette p = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Button, accent);
        p.setColor(group, QPalette::ButtonText, Qt::white);
    }
    p.setColor(QPalette::Disabled, QPalette::Button, withOpacity(accent, 0.4));
    setPalette(p);
}

} // namespace archvane
