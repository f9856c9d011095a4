#pragma once

#include <QColor>
#include <QPalette>

namespace archvane {

// The named colours of the views. Each resolves against a palette, so one name gives a
// readable colour in the light and in the dark appearance.
enum class Tint {
    primary, // the text colour
    secondary,
    quaternary, // a faint fill behind grouped content
    accent,
    red,
    orange,
    yellow,
    green,
    blue,
    gray,
    white
};

bool isDarkPalette(const QPalette &palette);
QColor tintColour(Tint tint, const QPalette &palette);
// The tint against the application palette (the one every window shares).
QColor tintColour(Tint tint);
QColor withOpacity(QColor colour, qreal opacity);

} // namespace archvane
