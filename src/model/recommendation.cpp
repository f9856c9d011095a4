/*
 * Turns an item's compatibility status and a few facts about it into an urgency level and the
 * verdict and advice that go with it. urgencyOf picks the level from the status and two flags;
 * make switches on that level and calls the one helper that builds the matching texts. The level
 * is thus decided in one place, and a caller that needs nothing else gets it without a text
 * lookup. Architecture, item kind and the Homebrew flag change the wording but not the level. No
 * state is kept between calls.
 */
#include "model/recommendation.h"

#include "platform/strings.h"

#include <QHashFunctions>

#include <algorithm>

namespace archvane {
namespace {

// The texts are lookup keys: every character, the "–" (U+2013) included, matters. Those
// that speak of the item name what it is: an app's are the app's own, the others name the
// kind.
Recommendation partiallyAffected(ItemKind kind)
{
    // The braces fill the struct in its declaration order: urgency, verdict, advice. The verdict
    // is the same for every kind; in the advice for anything but an application, thisItemPhrase
    // supplies the %1 that opens the sentence.
    return {Urgency::partiallyAffected, localized("Läuft weiter – Intel-Teile benötigen Rosetta 2"),
            kind == ItemKind::application
                ? localized("Die Haupt-App läuft nativ und startet weiterhin. Einzelne "
                            "eingebettete Intel-Komponenten (z. B. Plugins oder Hilfsprozesse) "
                            "benötigen jedoch Rosetta 2. Apple stellt Rosetta 2 bis "
                            "einschließlich macOS 27 bereit; ab macOS 28 nur noch für einzelne "
                            "alte Spiele – danach fehlen diese Komponenten. Prüfe beim "
                            "Hersteller, ob es native Versionen gibt.")
                : localized("%1 läuft nativ. Einzelne Teile darin sind jedoch nur als Intel-Code "
                            "vorhanden und benötigen Rosetta 2. Apple stellt Rosetta 2 bis "
                            "einschließlich macOS 27 bereit; ab macOS 28 nur noch für einzelne "
                            "alte Spiele – danach fehlen diese Teile. Prüfe beim Hersteller, ob "
                            "es native Versionen gibt.",
                            thisItemPhrase(kind))};
}

// Needs no kind, because neither text names the item.
Recommendation ready()
{
    return {Urgency::ready, localized("Bereit – läuft dauerhaft nativ"),
            localized("Läuft vollständig nativ auf Apple Silicon – auch auf macOS 27 und neueren "
                      "Versionen unproblematisch. Kein Rosetta erforderlich.")};
}

// Takes precedence over the Homebrew advice: an Intel formula with a native counterpart gets this
// text, since make looks at fromIntelHomebrew only at the level breaksOnMacOS28.
Recommendation switchToNative()
{
    return {Urgency::switchToNative,
            localized("Intel-Version – native Version ist bereits installiert"),
            localized("Eine native (Apple-Silicon-)Version derselben Software ist bereits "
                      "installiert – also kein Verlust. Diese Intel-Variante benötigt Rosetta 2 "
                      "(laut Apple bis einschließlich macOS 27 verfügbar, ab macOS 28 nur noch für "
                      "alte Spiele) und kann nach einer Prüfung entfernt werden.")};
}

Recommendation breaksOnMacOS28(ItemKind kind)
{
    return {Urgency::breaksOnMacOS28, localized("Benötigt Rosetta 2"),
            kind == ItemKind::application
                ? localized("Diese App läuft nur über Rosetta 2 – die Übersetzung, mit der "
                            "Intel-Programme auf Apple Silicon laufen. Laut Apple ist Rosetta 2 "
                            "bis einschließlich macOS 27 verfügbar; ab macOS 28 nur noch für "
                            "einzelne ältere, nicht mehr gepflegte Spiele. Such rechtzeitig nach "
                            "einer nativen Apple-Silicon-Version oder plane einen Ersatz.")
                : localized("%1 läuft nur über Rosetta 2 – die Übersetzung, mit der "
                            "Intel-Programme auf Apple Silicon laufen. Laut Apple ist Rosetta 2 "
                            "bis einschließlich macOS 27 verfügbar; ab macOS 28 nur noch für "
                            "einzelne ältere, nicht mehr gepflegte Spiele. Such rechtzeitig nach "
                            "einer nativen Apple-Silicon-Version oder plane einen Ersatz.",
                            thisItemPhrase(kind))};
}

// Has the urgency and verdict of breaksOnMacOS28 and differs in the advice alone. A change to the
// verdict there belongs here too, or one level would appear under two headings.
Recommendation intelHomebrewFormula()
{
    return {Urgency::breaksOnMacOS28, localized("Benötigt Rosetta 2"),
            localized("Diese Formel stammt aus dem Intel-Homebrew unter /usr/local und läuft nur "
                      "über Rosetta 2 (laut Apple bis einschließlich macOS 27 verfügbar, ab "
                      "macOS 28 nur noch für einzelne ältere Spiele). Installiere das native "
                      "Homebrew unter /opt/homebrew und die Formel dort neu; danach kann das "
                      "Intel-Homebrew unter /usr/local entfernt werden.")};
}

bool onlyLegacyIntelOrPowerPC(const QList<CPUArch> &architectures)
{
    // all_of is true for an empty list, so without the first test an item with no known
    // architecture would be described as 32-bit Intel or PowerPC. A list of i386 and ppc gives
    // true; one entry outside the three below makes it false.
    return !architectures.isEmpty() &&
           std::all_of(architectures.begin(), architectures.end(), [](CPUArch arch) {
               return arch == CPUArch::i386 || arch == CPUArch::ppc || arch == CPUArch::ppc64;
           });
}

// The advice names the cause only where the architectures tell it: 32-bit ARM, an unknown
// CPU or no readable main executable get the general text.
QString alreadyBrokenAdvice(const ArchitectureReport &architecture, ItemKind kind)
{
    // Tested before the architecture list, because for kernel code the cause is another one: an
    // extension that holds only i386 code gets this text and not the 32-bit one.
    if (architecture.kernelCode)
        return localized("Eine Kernel-Erweiterung nur für Intel – sie lädt auf Apple Silicon "
                         "gar nicht, denn Rosetta übersetzt keinen Kernel-Code. Daran ändert "
                         "macOS 27 nichts. Frag beim Hersteller nach einer Version für Apple "
                         "Silicon oder nach einer Systemerweiterung, die sie ersetzt.");
    if (onlyLegacyIntelOrPowerPC(architecture.architectures))
        return kind == ItemKind::application
                   ? localized("Nur als 32-Bit-Intel oder PowerPC vorhanden – läuft auf Apple "
                               "Silicon ohnehin nicht, auch nicht mit Rosetta. Daran ändert "
                               "macOS 27 nichts; die App ist auf diesem Mac nicht nutzbar.")
                   : localized("Nur als 32-Bit-Intel oder PowerPC vorhanden – läuft auf Apple "
                               "Silicon ohnehin nicht, auch nicht mit Rosetta. Daran ändert "
                               "macOS 27 nichts; %1 ist auf diesem Mac nicht nutzbar.",
                               theItemPhrase(kind));
    // An empty architecture list ends up here, as onlyLegacyIntelOrPowerPC answers false for it.
    return localized("Enthält keinen Code, den dieser Mac ausführen kann (weder für Apple "
                     "Silicon noch für 64-Bit-Intel) – läuft auf Apple Silicon nicht, auch nicht "
                     "mit Rosetta. Daran ändert macOS 27 nichts; auf diesem Mac ist es nicht "
                     "nutzbar.");
}

// The verdict is fixed; the cause shows only in the advice.
Recommendation alreadyBroken(const ArchitectureReport &architecture, ItemKind kind)
{
    return {Urgency::alreadyBroken, localized("Läuft schon heute nicht auf diesem Mac"),
            alreadyBrokenAdvice(architecture, kind)};
}

Recommendation unclear()
{
    return {Urgency::unknown, localized("Konnte nicht eindeutig geprüft werden"),
            localized("Die Architektur konnte nicht eindeutig bestimmt werden (z. B. "
                      "Skript-Wrapper oder Datei nicht lesbar). Bitte manuell prüfen.")};
}

} // namespace

// Each flag is read under one status only, so a caller may pass false where a flag cannot count.
// NativeCounterparts::urgency does so to spare the key lookup for items that do not need Rosetta.
Urgency Recommendation::urgencyOf(CompatibilityStatus status, bool hasHiddenRosettaDependency,
                                  bool hasNativeCounterpart)
{
    switch (status) {
    case CompatibilityStatus::native:
        return hasHiddenRosettaDependency ? Urgency::partiallyAffected : Urgency::ready;
    case CompatibilityStatus::needsRosetta:
        return hasNativeCounterpart ? Urgency::switchToNative : Urgency::breaksOnMacOS28;
    case CompatibilityStatus::incompatible:
        return Urgency::alreadyBroken;
    case CompatibilityStatus::unknown:
        // Leaves for the return after the switch, which also answers for a value outside the
        // enumerators. With no default label, a compiler can warn about a status added later and
        // not handled here.
        break;
    }
    return Urgency::unknown;
}

// Goes through urgencyOf instead of reading the status itself, so the texts cannot disagree with
// the level computed alone. For example needsRosetta, no counterpart and fromIntelHomebrew set:
// urgencyOf gives breaksOnMacOS28, and the formula's own advice is chosen.
Recommendation Recommendation::make(CompatibilityStatus status, bool hasHiddenRosettaDependency,
                                    bool hasNativeCounterpart, bool fromIntelHomebrew,
                                    const ArchitectureReport &architecture, ItemKind kind)
{
    switch (urgencyOf(status, hasHiddenRosettaDependency, hasNativeCounterpart)) {
    case Urgency::partiallyAffected:
        return partiallyAffected(kind);
    case Urgency::ready:
        return ready();
    case Urgency::switchToNative:
        return switchToNative();
    case Urgency::breaksOnMacOS28:
        // The one place where the Homebrew flag counts. A formula that is native but carries Intel
        // helpers was already given the general text for partly affected items.
        return fromIntelHomebrew ? intelHomebrewFormula() : breaksOnMacOS28(kind);
    case Urgency::alreadyBroken:
        return alreadyBroken(architecture, kind);
    case Urgency::unknown:
        break;
    }
    return unclear();
}

// Covers the three members that the defaulted equality compares, so equal recommendations hash
// alike.
size_t qHash(const Recommendation &recommendation, size_t seed)
{
    return qHashMulti(seed, static_cast<int>(recommendation.urgency), recommendation.verdict,
                      recommendation.advice);
}

} // namespace archvane
