/*
 * Gives each advice level its stored name, its number and the title, symbol and colour that
 * present it. The name comes from the kNames table, the number from the enumerator itself, and the
 * other three from switches whose last return serves unknown.
 */
#include "model/urgency.h"

#include "platform/enum_names.h"
#include "platform/strings.h"

namespace archvane {
namespace {

// The inventory writes these names into its urgency column, so changing one changes what stored
// files contain.
constexpr auto kNames = makeEnumNames<Urgency>(
    std::pair{Urgency::breaksOnMacOS28, "breaksOnMacOS28"},
    std::pair{Urgency::partiallyAffected, "partiallyAffected"},
    std::pair{Urgency::switchToNative, "switchToNative"}, std::pair{Urgency::ready, "ready"},
    std::pair{Urgency::alreadyBroken, "alreadyBroken"}, std::pair{Urgency::unknown, "unknown"});

} // namespace

QList<Urgency> allUrgencies() { return kNames.all(); }

int rawValue(Urgency urgency) { return static_cast<int>(urgency); }

std::optional<Urgency> urgencyFromRawValue(int raw)
{
    // The cast below is sound only because the enumerators run without a gap from 0 to 5: 5 gives
    // unknown, while -1 and 6 give nothing. A level added after unknown would be refused until
    // this bound moves.
    if (raw < rawValue(Urgency::breaksOnMacOS28) || raw > rawValue(Urgency::unknown))
        return std::nullopt;
    return static_cast<Urgency>(raw);
}

QString serializedName(Urgency urgency) { return kNames.nameOf(urgency); }

QString title(Urgency urgency)
{
    switch (urgency) {
    case Urgency::breaksOnMacOS28:
        return localized("Benötigt Rosetta 2");
    case Urgency::partiallyAffected:
        return localized("Teilweise betroffen");
    case Urgency::switchToNative:
        return localized("Native verfügbar");
    case Urgency::ready:
        return localized("Bereit");
    case Urgency::alreadyBroken:
        return localized("Läuft schon heute nicht");
    case Urgency::unknown:
        break;
    }
    return localized("Unklar");
}

QString symbolName(Urgency urgency)
{
    switch (urgency) {
    case Urgency::breaksOnMacOS28:
        return QStringLiteral("xmark.octagon.fill");
    case Urgency::partiallyAffected:
        return QStringLiteral("exclamationmark.triangle.fill");
    case Urgency::switchToNative:
        return QStringLiteral("arrow.2.squarepath");
    case Urgency::ready:
        return QStringLiteral("checkmark.circle.fill");
    case Urgency::alreadyBroken:
        return QStringLiteral("minus.circle");
    case Urgency::unknown:
        break;
    }
    return QStringLiteral("questionmark.circle");
}

QString colourName(Urgency urgency)
{
    switch (urgency) {
    case Urgency::breaksOnMacOS28:
        return QStringLiteral("red");
    case Urgency::partiallyAffected:
        return QStringLiteral("yellow");
    case Urgency::switchToNative:
        return QStringLiteral("blue");
    case Urgency::ready:
        return QStringLiteral("green");
    // Shares gray with unknown; the title and the symbol tell the two apart.
    case Urgency::alreadyBroken:
    case Urgency::unknown:
        break;
    }
    return QStringLiteral("gray");
}

bool needsAttention(Urgency urgency)
{
    // Names the levels instead of comparing raw values, so the answer does not hang on the display
    // order. alreadyBroken gives false.
    return urgency == Urgency::breaksOnMacOS28 || urgency == Urgency::partiallyAffected;
}

} // namespace archvane
