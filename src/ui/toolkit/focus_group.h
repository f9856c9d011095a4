#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace archvane {

// The controls of one region of a window (the rows of a list, the items of a toolbar): the
// arrow keys of its orientation move the focus among them, and the region remembers the one
// focused last, which is where Tab enters it again. Tab itself is left to the window.
class FocusGroup : public QObject {
    Q_OBJECT
public:
    explicit FocusGroup(Qt::Orientation orientation, QObject *parent = nullptr);

    // The controls in their order; Tab enters at `entry` until one of them has had the focus.
    void setMembers(const QList<QWidget *> &members, QWidget *entry = nullptr);
    // Where Tab enters the region: the member focused last if it can take the focus still,
    // else the given entry, else the first that can; none when no member can.
    QWidget *entry() const;
    // Makes a member the one Tab enters at next, as if it had had the focus last.
    void setCurrent(QWidget *member);
    bool contains(const QWidget *widget) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Qt::Orientation m_orientation;
    QList<QPointer<QWidget>> m_members;
    QPointer<QWidget> m_current;
};

// Whether the widget can take the focus now (shown, enabled, and taking it by Tab).
bool takesTabFocus(const QWidget *widget);

} // namespace archvane
