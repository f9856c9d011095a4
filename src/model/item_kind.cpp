/*
 * Gives every ItemKind its texts: a fixed name for serialized data, localized names and phrases
 * for people, and the name of its icon. The functions are independent lookups without shared state
 * beyond the constant name table. A new kind needs an entry in that table and a case in each
 * switch below; without a case it silently gets the text of "other".
 */
#include "model/item_kind.h"

#include "platform/enum_names.h"
#include "platform/strings.h"

namespace archvane {
namespace {

// These names are the serialized form and are read back by the same table, so changing one makes
// data written under the old name unrecognizable. They are independent of the displayed texts,
// which can be reworded freely.
constexpr auto kNames = makeEnumNames<ItemKind>(
    std::pair{ItemKind::application, "application"},
    std::pair{ItemKind::embeddedHelper, "embeddedHelper"},
    std::pair{ItemKind::commandLineTool, "commandLineTool"},
    std::pair{ItemKind::launchService, "launchService"},
    std::pair{ItemKind::audioPlugin, "audioPlugin"},
    std::pair{ItemKind::systemExtension, "systemExtension"},
    std::pair{ItemKind::runtime, "runtime"}, std::pair{ItemKind::package, "package"},
    std::pair{ItemKind::other, "other"});

} // namespace

QList<ItemKind> allItemKinds() { return kNames.all(); }

QString serializedName(ItemKind kind) { return kNames.nameOf(kind); }

std::optional<ItemKind> itemKindFromSerialized(QAnyStringView name) { return kNames.valueOf(name); }

// Plural, for naming a whole group; singularName is its counterpart for one item. The two must be
// kept in step by hand, and "Sonstiges" serves as both.
QString displayName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::application:
        return localized("Programme");
    case ItemKind::embeddedHelper:
        return localized("Eingebettete Helfer");
    case ItemKind::commandLineTool:
        return localized("Kommandozeilen-Tools");
    case ItemKind::launchService:
        return localized("Hintergrunddienste");
    case ItemKind::audioPlugin:
        return localized("Audio-Plugins");
    case ItemKind::systemExtension:
        return localized("Erweiterungen");
    case ItemKind::runtime:
        return localized("Laufzeitumgebungen");
    case ItemKind::package:
        return localized("Pakete");
    case ItemKind::other:
        // Leaves the switch for the shared fallback, which also catches a value outside the
        // enumeration. Without a default label, compilers can warn when a new kind is not handled.
        break;
    }
    return localized("Sonstiges");
}

QString singularName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::application:
        return localized("Programm");
    case ItemKind::embeddedHelper:
        return localized("Eingebetteter Helfer");
    case ItemKind::commandLineTool:
        return localized("Kommandozeilen-Tool");
    case ItemKind::launchService:
        return localized("Hintergrunddienst");
    case ItemKind::audioPlugin:
        return localized("Audio-Plugin");
    case ItemKind::systemExtension:
        return localized("Erweiterung");
    case ItemKind::runtime:
        return localized("Laufzeitumgebung");
    case ItemKind::package:
        return localized("Paket");
    case ItemKind::other:
        break;
    }
    return localized("Sonstiges");
}

// Whole phrases rather than a demonstrative put before singularName, because the German word
// follows the noun's gender: "Diese App", "Dieser Helfer", "Dieses Paket". The noun can differ as
// well: an application is "Programm" there but "App" here.
QString thisItemPhrase(ItemKind kind)
{
    switch (kind) {
    case ItemKind::application:
        return localized("Diese App");
    case ItemKind::embeddedHelper:
        return localized("Dieser Helfer");
    case ItemKind::commandLineTool:
        return localized("Dieses Kommandozeilen-Tool");
    case ItemKind::launchService:
        return localized("Dieser Hintergrunddienst");
    case ItemKind::audioPlugin:
        return localized("Dieses Audio-Plugin");
    case ItemKind::systemExtension:
        return localized("Diese Erweiterung");
    case ItemKind::runtime:
        return localized("Diese Laufzeitumgebung");
    case ItemKind::package:
        return localized("Dieses Paket");
    case ItemKind::other:
        break;
    }
    return localized("Dieses Objekt");
}

// The phrases are in the nominative, so a German sentence can use them as its subject but not
// freely as its object: "der Helfer" would have to become "den Helfer" there. The feminine and
// neuter ones happen to be the same in both cases, which can hide such a mistake when only "die
// App" is tried.
QString theItemPhrase(ItemKind kind)
{
    switch (kind) {
    case ItemKind::application:
        return localized("die App");
    case ItemKind::embeddedHelper:
        return localized("der Helfer");
    case ItemKind::commandLineTool:
        return localized("das Kommandozeilen-Tool");
    case ItemKind::launchService:
        return localized("der Hintergrunddienst");
    case ItemKind::audioPlugin:
        return localized("das Audio-Plugin");
    case ItemKind::systemExtension:
        return localized("die Erweiterung");
    case ItemKind::runtime:
        return localized("die Laufzeitumgebung");
    case ItemKind::package:
        return localized("das Paket");
    case ItemKind::other:
        break;
    }
    return localized("das Objekt");
}

// Names from Apple's SF Symbols set. They are identifiers, not texts, and so do not go through
// localized().
QString symbolName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::application:
        return QStringLiteral("app.badge");
    case ItemKind::embeddedHelper:
        return QStringLiteral("shippingbox");
    case ItemKind::commandLineTool:
        return QStringLiteral("terminal");
    case ItemKind::launchService:
        return QStringLiteral("gearshape.2");
    case ItemKind::audioPlugin:
        return QStringLiteral("waveform");
    case ItemKind::systemExtension:
        return QStringLiteral("puzzlepiece.extension");
    case ItemKind::runtime:
        return QStringLiteral("cpu");
    case ItemKind::package:
        return QStringLiteral("folder");
    case ItemKind::other:
        break;
    }
    return QStringLiteral("doc");
}

} // namespace archvane
