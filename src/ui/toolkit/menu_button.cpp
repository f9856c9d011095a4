/*
 * A tool button that opens its menu at once on a press and is painted without the menu arrow.
 */
#include "ui/toolkit/menu_button.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace archvane {

MenuButton::MenuButton(QWidget *parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
}

void MenuButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Cleared only in this copy, after initStyleOption has filled it, so the menu still opens.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

} // namespace archvane
