/*
 * Sets the palette of the whole application from an appearance preference. applyAppearance() turns
 * the stored mode into an optional scheme, where none means following the system, and
 * applyColourScheme() acts on it. On macOS following the system hands the palette back to the
 * platform. Elsewhere the system's lightness selects one of the two palettes defined here, so the
 * platform's palette has to be captured before the first replacement.
 */
#include "ui/toolkit/appearance.h"

#include "ui/toolkit/colours.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace archvane {
namespace {

// Filled by position in lightPalette() and darkPalette(). All members have the same type, so a
// changed order would still compile and silently swap colours.
struct Colours {
    QColor window, base, alternateBase, text, button, mid, dark, light, highlight, placeholder,
        tooltip;
};

QPalette makePalette(const Colours &c)
{
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        // Disabled text is the normal text colour at 0.35 opacity, so it suits both schemes
        // without a colour of its own. The tooltip text below stays at full strength in every
        // group.
        QColor text = c.text;
        if (disabled)
            text.setAlphaF(0.35);
        p.setColor(group, QPalette::Window, c.window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, c.base);
        p.setColor(group, QPalette::AlternateBase, c.alternateBase);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, c.button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Light, c.light);
        p.setColor(group, QPalette::Midlight, c.light);
        p.setColor(group, QPalette::Mid, c.mid);
        p.setColor(group, QPalette::Dark, c.dark);
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 90));
        p.setColor(group, QPalette::Highlight, c.highlight);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, c.highlight);
        p.setColor(group, QPalette::PlaceholderText, c.placeholder);
        p.setColor(group, QPalette::ToolTipBase, c.tooltip);
        p.setColor(group, QPalette::ToolTipText, c.text);
    }
    // Must follow the loop, which sets the same highlight for all groups. Selections in inactive
    // windows become a little lighter.
    p.setColor(QPalette::Inactive, QPalette::Highlight, c.highlight.lighter(115));
    return p;
}

// The palette the platform gave the application, taken before we replace it.
const QPalette &systemPalette()
{
    // The static is initialised on the first call and keeps that value, so the first call has to
    // come before any setPalette() of ours.
    static const QPalette palette = QApplication::palette();
    return palette;
}

} // namespace

QPalette lightPalette()
{
    return makePalette(
        {QColor(0xF2, 0xF2, 0xF4), QColor(0xFF, 0xFF, 0xFF), QColor(0xF6, 0xF6, 0xF8),
         QColor(0x1D, 0x1D, 0x1F), QColor(0xFF, 0xFF, 0xFF), QColor(0xC8, 0xC8, 0xCC),
         QColor(0xA0, 0xA0, 0xA5), QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x6A, 0xDB),
         QColor(0x8E, 0x8E, 0x93), QColor(0xFF, 0xFF, 0xFF)});
}

QPalette darkPalette()
{
    return makePalette(
        {QColor(0x26, 0x26, 0x28), QColor(0x1C, 0x1C, 0x1E), QColor(0x24, 0x24, 0x26),
         QColor(0xEC, 0xEC, 0xEE), QColor(0x3A, 0x3A, 0x3C), QColor(0x4A, 0x4A, 0x4D),
         QColor(0x18, 0x18, 0x1A), QColor(0x55, 0x55, 0x58), QColor(0x0A, 0x84, 0xFF),
         QColor(0x8E, 0x8E, 0x93), QColor(0x3A, 0x3A, 0x3C)});
}

void applyColourScheme(std::optional<ColourScheme> preferred)
{
#ifdef Q_OS_MACOS
    if (!preferred) {
        // The platform's own palette, which follows the system setting while running.
        QApplication::setPalette(QPalette());
        return;
    }
#else
    // One style everywhere off macOS, so the two palettes look the same on every desktop;
    // "follow the system" picks the palette of the system's lightness.
    (void)systemPalette(); // taken before the first palette of ours replaces it
    // The style is created only if another is in use, so switching between light and dark does not
    // build a new one each time.
    if (QApplication::style()->name() != QLatin1String("fusion"))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Judged by the captured palette, not the current one. On a light desktop, going from dark
    // back to system therefore gives light, although the palette in use is still our dark one.
    if (!preferred)
        preferred = isDarkPalette(systemPalette()) ? ColourScheme::dark : ColourScheme::light;
#endif
    QApplication::setPalette(*preferred == ColourScheme::dark ? darkPalette() : lightPalette());
}

void applyAppearance(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::light:
        applyColourScheme(ColourScheme::light);
        return;
    case AppearanceMode::dark:
        applyColourScheme(ColourScheme::dark);
        return;
    // Leaves the switch for the call below, where the empty optional stands for the system's
    // choice.
    case AppearanceMode::system:
        break;
    }
    applyColourScheme(std::nullopt);
}

} // namespace archvane
