/*
 * Keeps a label's colour and its shortened text in step with palette, font, size and text. The
 * change and resize handlers and the setters lead into two functions: applyTint writes the tint
 * into the label's own palette, and updateElision recomputes m_shown and the tooltip. paintEvent
 * draws m_shown itself only while the text is cut. Text must be set through this class's setText,
 * since QLabel's is not virtual and would leave m_shown stale.
 */
#include "ui/toolkit/styled_label.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QStyle>

namespace archvane {

StyledLabel::StyledLabel(const QString &text, TextStyle style, Tint tint, QFont::Weight weight,
                         QWidget *parent)
    : QLabel(text, parent), m_tint(tint)
{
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

void StyledLabel::setElided(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    setWordWrap(false);
    updateGeometry();
    updateElision();
}

void StyledLabel::setText(const QString &text)
{
    QLabel::setText(text);
    updateElision();
}

QSize StyledLabel::minimumSizeHint() const
{
    // QLabel would ask for the whole text's width, and a layout could then never make the label
    // narrow enough to elide. A text shorter than the sample keeps its own smaller width.
    const QSize own = QLabel::minimumSizeHint();
    if (m_elideMode == Qt::ElideNone)
        return own;
    const QMargins margins = contentsMargins();
    return {qMin(own.width(), fontMetrics().horizontalAdvance(QStringLiteral("Mmm…")) +
                                  margins.left() + margins.right()),
            own.height()};
}

void StyledLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A new parent matters as well as a new palette, because the tint is resolved against the
    // parent's.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyTint();
    if (event->type() == QEvent::FontChange)
        updateElision();
}

void StyledLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateElision();
}

void StyledLabel::paintEvent(QPaintEvent *event)
{
    // QLabel's own painting while the whole text fits: it shows the user's selection.
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), m_shown, foregroundRole());
}

void StyledLabel::updateElision()
{
    if (m_elideMode == Qt::ElideNone)
        return;
    const QString shown =
        fontMetrics().elidedText(text(), m_elideMode, qMax(0, contentsRect().width()));
    // The tooltip is compared too: two long texts with the same beginning can shorten to the same
    // string, and the tooltip must still change.
    if (shown == m_shown && toolTip() == (shown != text() ? text() : QString()))
        return;
    m_shown = shown;
    setToolTip(m_shown != text() ? text() : QString());
    update();
}

void StyledLabel::applyTint()
{
    // An untouched palette already gives the primary colour. Once a tint has been written, going
    // back to primary has to overwrite it.
    if (m_tint == Tint::primary && !testAttribute(Qt::WA_SetPalette))
        return;
    // The parent's palette decides light or dark; our own colour entry must not feed back.
    const QColor colour =
        tintColour(m_tint, parentWidget() ? parentWidget()->palette() : QGuiApplication::palette());
    // setPalette sends a PaletteChange that leads back here; finding the colour already in place
    // ends the recursion.
    if (palette().color(QPalette::WindowText) == colour &&
        palette().color(QPalette::Text) == colour)
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    setPalette(p);
}

} // namespace archvane
