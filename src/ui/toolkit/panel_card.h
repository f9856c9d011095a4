#pragma once

#include "ui/toolkit/card.h"

namespace archvane {

// The card background of the settings window and the welcome sheet: the regular material
// in a rounded rectangle of radius 16.
inline CardLook panelCardLook()
{
    return {.cornerRadius = 16,
            .fill = Tint::quaternary,
            .fillOpacity = 0.35,
            .outline = Tint::quaternary,
            .material = true};
}

} // namespace archvane
