#pragma once

#include "settings/preferences.h"

#include <QPalette>

#include <optional>

namespace archvane {

enum class ColourScheme { light, dark };

QPalette lightPalette();
QPalette darkPalette();

// Gives every window of the application the preferred colour scheme at once; none follows
// the system's appearance (the platform palette the application started with).
void applyColourScheme(std::optional<ColourScheme> preferred);
// The colour scheme of the stored appearance preference, applied to every window.
void applyAppearance(AppearanceMode mode);

} // namespace archvane
