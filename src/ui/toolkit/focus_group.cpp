/*
 * Moves the keyboard focus among a list of widgets by filtering their events, and keeps a guarded
 * pointer to the one that had it last. setMembers installs the filter; from then on eventFilter
 * updates that pointer on FocusIn and answers the two arrow keys of the orientation. entry reads
 * the pointer back, with takesTabFocus deciding there and in the arrow search whether a widget
 * qualifies.
 */
#include "ui/toolkit/focus_group.h"

#include <QKeyEvent>

namespace archvane {

bool takesTabFocus(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus);
}

FocusGroup::FocusGroup(Qt::Orientation orientation, QObject *parent)
    : QObject(parent), m_orientation(orientation)
{
}

void FocusGroup::setMembers(const QList<QWidget *> &members, QWidget *entry)
{
    // Widgets leaving the group must lose the filter, or their focus events would still change
    // m_current. Members destroyed meanwhile read as null.
    for (const QPointer<QWidget> &member : std::as_const(m_members)) {
        if (member)
            member->removeEventFilter(this);
    }
    m_members.clear();
    for (QWidget *member : members) {
        member->installEventFilter(this);
        m_members.append(member);
    }
    // A current widget still inside the new members survives the rebuild; otherwise the entry,
    // possibly null, replaces it.
    if (!m_current || !contains(m_current))
        m_current = entry;
}

QWidget *FocusGroup::entry() const
{
    if (takesTabFocus(m_current))
        return m_current;
    for (const QPointer<QWidget> &member : m_members) {
        if (takesTabFocus(member))
            return member;
    }
    return nullptr;
}

void FocusGroup::setCurrent(QWidget *member)
{
    if (m_members.contains(member))
        m_current = member;
}

bool FocusGroup::contains(const QWidget *widget) const
{
    for (const QPointer<QWidget> &member : m_members) {
        if (member && (member == widget || member->isAncestorOf(widget)))
            return true;
    }
    return false;
}

bool FocusGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        m_current = qobject_cast<QWidget *>(watched);
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool vertical = m_orientation == Qt::Vertical;
        const int back = vertical ? Qt::Key_Up : Qt::Key_Left;
        const int forward = vertical ? Qt::Key_Down : Qt::Key_Right;
        if (key->modifiers() != Qt::NoModifier || (key->key() != back && key->key() != forward))
            return false;
        const qsizetype at = m_members.indexOf(qobject_cast<QWidget *>(watched));
        // With member 1 of three disabled, forward from 0 passes over 1 and focuses 2; forward
        // from 2 starts at 3, outside the list, and moves nothing.
        const int step = key->key() == forward ? 1 : -1;
        // To the next member that can take the focus; the ends do not wrap.
        for (qsizetype i = at + step; at >= 0 && i >= 0 && i < m_members.size(); i += step) {
            if (takesTabFocus(m_members[i])) {
                m_members[i]->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
        // Consumed even when nothing moved, so the widget itself does not act on the arrow.
        return true;
    }
    return false;
}

} // namespace archvane
