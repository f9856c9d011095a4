#pragma once

#include <QPushButton>

namespace archvane {

// A push button in the prominent style: white text on the accent colour, re-tinted when the
// appearance changes. Used for a sheet's one main action.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTint();
};

} // namespace archvane
