/*
 * Turns colour names given as strings into Tint values through one constant table, so the urgency
 * and status-filter helpers in the header get a usable tint even for a name the table lacks.
 */
#include "ui/model_presentation.h"

#include "platform/enum_names.h"

namespace archvane {
namespace {

constexpr auto kTintNames = makeEnumNames<Tint>(
    std::pair{Tint::primary, "primary"}, std::pair{Tint::secondary, "secondary"},
    std::pair{Tint::quaternary, "quaternary"}, std::pair{Tint::accent, "accent"},
    std::pair{Tint::red, "red"}, std::pair{Tint::orange, "orange"},
    std::pair{Tint::yellow, "yellow"}, std::pair{Tint::green, "green"},
    std::pair{Tint::blue, "blue"}, std::pair{Tint::gray, "gray"}, std::pair{Tint::white, "white"});

} // namespace

Tint tintNamed(const QString &colourName)
{
    return kTintNames.valueOf(colourName).value_or(Tint::primary);
}

} // namespace archvane
