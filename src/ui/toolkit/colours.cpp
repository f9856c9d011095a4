/*
 * Turns named tints into colours that suit a light or a dark palette. The lightness of the window
 * colour decides between the two; the primary and accent tints come from the palette itself.
 */
#include "ui/toolkit/colours.h"

#include <QGuiApplication>

namespace archvane {

// For example, a window of 26 26 28 in hex has lightness 39 and is dark, while F2 F2 F4 has 243
// and is light.
bool isDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor tintColour(Tint tint, const QPalette &palette)
{
    const bool dark = isDarkPalette(palette);
    // Light values are darker than the usual system hues where those fall below a 3:1
    // contrast on a light window (yellow, green, orange), so symbols stay legible.
    switch (tint) {
    case Tint::primary:
        return palette.color(QPalette::WindowText);
    case Tint::secondary:
        return dark ? QColor(0xA1, 0xA1, 0xA6) : QColor(0x6E, 0x6E, 0x73);
    case Tint::quaternary:
        return dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 13);
    case Tint::accent:
        return palette.color(QPalette::Highlight);
    case Tint::red:
        return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xD7, 0x2C, 0x22);
    case Tint::orange:
        return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xC8, 0x6A, 0x00);
    case Tint::yellow:
        return dark ? QColor(0xFF, 0xD6, 0x0A) : QColor(0xA6, 0x7C, 0x00);
    case Tint::green:
        return dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x1E, 0x84, 0x3A);
    case Tint::blue:
        return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x6A, 0xDB);
    case Tint::gray:
        return dark ? QColor(0x98, 0x98, 0x9D) : QColor(0x76, 0x76, 0x7B);
    case Tint::white:
        return QColor(Qt::white);
    }
    // Reached only by a value that no case above matches.
    return palette.color(QPalette::WindowText);
}

// Uses the application's palette, so a widget with a palette of its own should pass that instead.
QColor tintColour(Tint tint) { return tintColour(tint, QGuiApplication::palette()); }

// Multiplies the existing alpha instead of replacing it, so a translucent tint stays translucent:
// an alpha of 20 at opacity 0.5 becomes about 10.
QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

} // namespace archvane
