/*
 * Paints a named symbol in a tint, alone or beside a title. SymbolView asks for its pixmap at each
 * paint, so the setters only store a value and request an update, and a palette change needs no
 * cached image renewed. SymbolLabel pairs such a view with a StyledLabel and passes tint and text
 * style on to both.
 */
#include "ui/toolkit/symbol_view.h"

#include "ui/toolkit/symbols.h"

#include <QHBoxLayout>
#include <QPainter>

namespace archvane {

SymbolView::SymbolView(QString name, Tint tint, int size, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_tint(tint), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void SymbolView::setTint(Tint tint)
{
    m_tint = tint;
    update();
}

void SymbolView::setSymbolSize(int size)
{
    m_size = size;
    // The size hint is m_size and the policy is fixed, so the layout has to be told as well as the
    // painting.
    updateGeometry();
    update();
}

QSize SymbolView::sizeHint() const { return {m_size, m_size}; }

void SymbolView::paintEvent(QPaintEvent *)
{
    QColor colour = tintColour(m_tint, palette());
    if (!isEnabled())
        colour = withOpacity(colour, 0.35);
    const QPixmap pixmap = symbolPixmap(m_name, colour, m_size, devicePixelRatioF());
    // Without a pixmap the widget stays blank but keeps its space.
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    // Centres the symbol if the widget is larger: size 16 in a width of 20 starts at x = 2.
    painter.drawPixmap((width() - m_size) / 2, (height() - m_size) / 2, pixmap);
}

SymbolLabel::SymbolLabel(const QString &symbol, const QString &title, QWidget *parent)
    : QWidget(parent), m_symbol(new SymbolView(symbol)), m_title(new StyledLabel(title))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_symbol, 0, Qt::AlignVCenter);
    layout->addWidget(m_title, 1, Qt::AlignVCenter);
    setTextStyle(TextStyle::body);
}

void SymbolLabel::setWordWrap(bool wrap)
{
    m_title->setWordWrap(wrap);
    // When wrapping, the title takes the width it is given instead of asking for that of its text.
    m_title->setSizePolicy(wrap ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                           QSizePolicy::Preferred);
}

void SymbolLabel::setTitle(const QString &title) { m_title->setText(title); }

void SymbolLabel::setTint(Tint tint)
{
    m_symbol->setTint(tint);
    m_title->setTint(tint);
}

void SymbolLabel::setTextStyle(TextStyle style, QFont::Weight weight)
{
    m_title->setTextStyle(style, weight);
    // Must follow the font change, since the symbol is made as high as one line of the title's new
    // font.
    m_symbol->setSymbolSize(QFontMetrics(m_title->font()).height());
}

} // namespace archvane
