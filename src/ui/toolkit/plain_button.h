#pragma once

#include "ui/toolkit/card.h"

#include <QAbstractButton>

#include <optional>

namespace archvane {

// A button without chrome whose label is whatever widgets its layout holds; clickable
// over its whole area, and by Space or Return. It may draw a card behind its content.
class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlainButton(QWidget *parent = nullptr);

    void setBackground(std::optional<CardLook> look);
    const std::optional<CardLook> &background() const { return m_background; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<CardLook> m_background;
};

} // namespace archvane
