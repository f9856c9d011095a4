#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace archvane {

// The focus indicator of every control in one window: a ring in the accent colour inside the
// edge of the widget that has the keyboard focus, drawn over it whatever the widget paints
// itself, so a row, a toolbar item or a table shows its focus alike in light and dark.
class FocusRing : public QObject {
    Q_OBJECT
public:
    explicit FocusRing(QWidget *window);

    // The ring's widget, on the focused control of the window; none when nothing there has
    // the focus.
    QWidget *ring() const { return m_ring; }

private:
    void follow(QWidget *focused);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_ring;
};

} // namespace archvane
