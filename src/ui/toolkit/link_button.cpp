/*
 * A clickable area that hands its URL to the opener function it was given. Hover, press and focus
 * only change what paintEvent draws over the optional card, while the click itself comes from
 * QAbstractButton. Child widgets are made transparent to the mouse, so a press on the content
 * reaches the button.
 */
#include "ui/toolkit/link_button.h"

#include "ui/toolkit/colours.h"

#include <QChildEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace archvane {

UrlOpener desktopUrlOpener()
{
    return [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

LinkButton::LinkButton(QUrl url, UrlOpener open, QWidget *parent)
    : QAbstractButton(parent), m_url(std::move(url)), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Content is text on the window, not on a button: its labels keep their own colours.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_url.toString());
    // The opener moves into the closure and lives as long as the connection; with an empty one a
    // click does nothing.
    connect(this, &QAbstractButton::clicked, this, [this, open = std::move(open)] {
        if (open)
            open(m_url);
    });
}

void LinkButton::setBackground(const std::optional<CardLook> &look)
{
    m_background = look;
    update();
}

QSize LinkButton::sizeHint() const { return m_layout->sizeHint(); }

QSize LinkButton::minimumSizeHint() const { return m_layout->minimumSize(); }

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background)
        paintCardBackground(painter, QRectF(rect()), *m_background, palette());
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = m_background ? m_background->cornerRadius : 6;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // A press wins over hover: opacity 0.14 instead of 0.07.
    if (m_hovered || isDown())
        painter.fillPath(path,
                         withOpacity(tintColour(Tint::accent, palette()), isDown() ? 0.14 : 0.07));
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(tintColour(Tint::accent, palette()), 0.6), 1.5));
        painter.drawPath(path);
    }
}

void LinkButton::childEvent(QChildEvent *event)
{
    // The event can arrive while the child is still being constructed, so only its QWidget part
    // may be used here. The attribute also covers the child's own children.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget *>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    QAbstractButton::childEvent(event);
}

void LinkButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LinkButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace archvane
