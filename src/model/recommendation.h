#pragma once

#include "model/architecture.h"
#include "model/item_kind.h"
#include "model/urgency.h"

#include <QString>

namespace archvane {

// What an item's status means for the coming macOS versions, and what to do about it.
struct Recommendation {
    Urgency urgency = Urgency::unknown;
    QString verdict; // one line, in the start-up language
    QString advice;  // a paragraph, in the start-up language

    // hasHiddenRosettaDependency matters only for native items, hasNativeCounterpart and
    // fromIntelHomebrew (a formula of the Homebrew under /usr/local) only for items that
    // need Rosetta: such a formula is advised to move to the native Homebrew. The
    // architecture gives an item that cannot run the advice that fits its cause; the advice
    // speaks of the item as what it is (an app, a command-line tool, an environment …).
    static Recommendation make(CompatibilityStatus status, bool hasHiddenRosettaDependency,
                               bool hasNativeCounterpart, bool fromIntelHomebrew = false,
                               const ArchitectureReport &architecture = {},
                               ItemKind kind = ItemKind::application);
    // The advice level alone, without looking up the texts.
    static Urgency urgencyOf(CompatibilityStatus status, bool hasHiddenRosettaDependency,
                             bool hasNativeCounterpart);

    bool operator==(const Recommendation &) const = default;
};

size_t qHash(const Recommendation &recommendation, size_t seed = 0);

} // namespace archvane
