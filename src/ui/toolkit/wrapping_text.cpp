/*
 * A text widget that reports the height its wrapped lines need, so that a layout can give it room
 * without scroll bars. The height is measured on a copy of the document and remembered for the
 * last width; a change of text or font discards it and asks the layout to measure again.
 */
#include "ui/toolkit/wrapping_text.h"

#include "ui/toolkit/text_styles.h"

#include <QEvent>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace archvane {

WrappingText::WrappingText(const QString &text, QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setPlainText(shownText(text));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 0, 0, 0);
    // The margin would count towards the document's height and indent the text against its
    // neighbours.
    document()->setDocumentMargin(0);
    // On the pane's own background, like the labels beside it.
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Connected after the first setPlainText(), when nothing has been measured yet. No real width
    // is -1, so the next request measures afresh.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        m_measuredWidth = -1;
        updateGeometry();
    });
}

// Layouts ask for the same width many times: the text is laid out once per width.
int WrappingText::heightForWidth(int width) const
{
    if (width == m_measuredWidth)
        return m_measuredHeight;
    // Measured on a copy, since setting a trial width on the shown document would lay out the
    // visible text anew.
    const std::unique_ptr<QTextDocument> laidOut(document()->clone());
    laidOut->setDefaultFont(font());
    // A negative text width would mean no wrapping at all to QTextDocument.
    laidOut->setTextWidth(qMax(1, width));
    m_measuredWidth = width;
    // Rounded up so that the last line is not clipped (33.2 gives 34), and never less than one
    // line, even for an empty text.
    m_measuredHeight = qMax(fontMetrics().height(), int(std::ceil(laidOut->size().height())));
    return m_measuredHeight;
}

QSize WrappingText::sizeHint() const
{
    const int width = qMax(1, this->width());
    return {width, heightForWidth(width)};
}

QSize WrappingText::minimumSizeHint() const
{
    // Narrow and one line high, so the text does not keep its pane from shrinking.
    return {fontMetrics().averageCharWidth() * 4, fontMetrics().height()};
}

void WrappingText::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_measuredWidth = -1;
        updateGeometry();
    }
}

// Another width may need another number of lines.
void WrappingText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // Asks for a new layout only while the height is wrong, so the resize that corrects it does
    // not set off another.
    if (height() != heightForWidth(width()))
        updateGeometry();
}

} // namespace archvane
