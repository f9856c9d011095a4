/*
 * A QLabel that writes its tint into its own palette and its text style into its font. applyTint
 * runs at construction, in setTint and on palette or parent changes, so the colour is worked out
 * again when the surroundings change.
 */
#include "ui/toolkit/styled_label.h"

#include <QEvent>
#include <QGuiApplication>

namespace archvane {

StyledLabel::StyledLabel(const QString &text, TextStyle style, Tint tint, QFont::Weight weight,
                         QWidget *parent)
    : QLabel(text, parent), m_tint(tint)
{
    // Without this, QLabel guesses the format and would render markup found in the text.
    setTextFormat(Qt::PlainText);
    setTextStyle(style, weight);
    applyTint();
}

void StyledLabel::setTint(Tint tint)
{
    m_tint = tint;
    applyTint();
}

void StyledLabel::setTextStyle(TextStyle style, QFont::Weight weight)
{
    setFont(textFont(style, weight));
}

void StyledLabel::setSelectable()
{
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setCursor(Qt::IBeamCursor);
}

void StyledLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyTint();
}

void StyledLabel::applyTint()
{
    // Primary on a label without its own palette is simply inherited; once another tint is stored,
    // it must be written out to replace that.
    if (m_tint == Tint::primary && !testAttribute(Qt::WA_SetPalette))
        return;
    // The parent's palette decides light or dark; our own colour entry must not feed back.
    const QColor colour =
        tintColour(m_tint, parentWidget() ? parentWidget()->palette() : QGuiApplication::palette());
    // Ends the repeat call that setPalette triggers through changeEvent.
    if (palette().color(QPalette::WindowText) == colour &&
        palette().color(QPalette::Text) == colour)
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    setPalette(p);
}

} // namespace archvane
