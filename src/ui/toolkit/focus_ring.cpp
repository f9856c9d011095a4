/*
 * Draws an accent ring over whichever control of one window has the keyboard focus. FocusRing
 * listens to the application's focusChanged signal, and follow replaces the overlay on each
 * change. The overlay is a child of the control and filters its events to keep its size and stay
 * on top.
 */
#include "ui/toolkit/focus_ring.h"

#include "ui/toolkit/colours.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace archvane {
namespace {

// Covers its control, lets the pointer through, and follows the control's size.
class RingOverlay : public QWidget {
public:
    explicit RingOverlay(QWidget *control) : QWidget(control)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        control->installEventFilter(this);
        setGeometry(control->rect());
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // A child added later would otherwise be stacked above the ring and cover it.
        if (watched == parent() && event->type() == QEvent::ChildAdded)
            raise();
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(tintColour(Tint::accent, palette()), 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so insetting by 1 keeps the whole stroke
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
};

} // namespace

FocusRing::FocusRing(QWidget *window) : QObject(window), m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { follow(now); });
    // Focus gained before this object existed sends no further signal.
    follow(QApplication::focusWidget());
}

void FocusRing::follow(QWidget *focused)
{
    // The control owns the ring and may have destroyed it already; the QPointer is null then and
    // the delete does nothing.
    delete m_ring;
    if (!focused || !m_window || focused == m_window || focused->window() != m_window)
        return;
    m_ring = new RingOverlay(focused);
    m_ring->show();
}

} // namespace archvane
