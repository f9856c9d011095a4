#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace archvane {

// The advice level of an item. The raw value is the display order (most urgent first).
enum class Urgency {
    breaksOnMacOS28 = 0,
    partiallyAffected = 1,
    switchToNative = 2,
    ready = 3,
    alreadyBroken = 4,
    unknown = 5
};

QList<Urgency> allUrgencies(); // in raw-value order
int rawValue(Urgency urgency);
std::optional<Urgency> urgencyFromRawValue(int raw);
QString serializedName(Urgency urgency); // the case name, e.g. "breaksOnMacOS28"
QString title(Urgency urgency);          // "Benötigt Rosetta 2", … in the start-up language
QString symbolName(Urgency urgency);     // "xmark.octagon.fill", …
// The standard colour of the symbol: "red", "yellow", "blue", "green" or "gray".
QString colourName(Urgency urgency);
// The two levels the user has to act on before macOS 28.
bool needsAttention(Urgency urgency);

} // namespace archvane
