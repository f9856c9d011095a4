#pragma once

#include "ui/toolkit/colours.h"

#include <QWidget>

#include <optional>

class QPainter;

namespace archvane {

// A rounded rectangle behind grouped content: a fill and an outline drawn inside the edge,
// each a named colour at an opacity. Content goes into the card's layout.
struct CardLook {
    qreal cornerRadius = 10;
    std::optional<Tint> fill{};
    qreal fillOpacity = 1.0;
    std::optional<Tint> outline{};
    qreal outlineOpacity = 1.0;
    qreal outlineWidth = 1.0;
    // The regular material: a light veil under the tinted fill.
    bool material = false;
};

// A card filled with a tint at an opacity, without outline.
CardLook filledCard(qreal cornerRadius, Tint fill, qreal opacity, bool material = false);
// A card outlined with a tint (inside its edge), on the regular material.
CardLook outlinedCard(qreal cornerRadius, Tint outline, qreal opacity, qreal width);

// Draws the look into `area` (also used by widgets that are not cards, such as links).
void paintCardBackground(QPainter &painter, const QRectF &area, const CardLook &look,
                         const QPalette &palette);

class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(CardLook look = {}, QWidget *parent = nullptr);

    void setLook(const CardLook &look);
    const CardLook &look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CardLook m_look;
};

} // namespace archvane
