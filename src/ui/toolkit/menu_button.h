#pragma once

#include <QToolButton>

namespace archvane {

// A pull-down menu button: a click opens its menu. It draws no arrow of its own (its title
// and symbol say what it offers) and has no style sheet, so it follows every change of the
// application palette like the other buttons.
class MenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit MenuButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace archvane
