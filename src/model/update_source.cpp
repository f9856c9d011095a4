/*
 * Turns an update source into two kinds of text: a fixed name, looked up in kNames in both
 * directions, and a display text for people, part of which goes through localized(). A new
 * enumerator needs an entry in kNames as well as a case in displayName().
 */
#include "model/update_source.h"

#include "platform/enum_names.h"
#include "platform/strings.h"

namespace archvane {
namespace {

constexpr auto kNames = makeEnumNames<UpdateSource>(
    std::pair{UpdateSource::macAppStore, "macAppStore"},
    std::pair{UpdateSource::sparkle, "sparkle"},
    std::pair{UpdateSource::developerID, "developerID"},
    std::pair{UpdateSource::unsigned_, "unsigned"}, std::pair{UpdateSource::homebrew, "homebrew"},
    std::pair{UpdateSource::unknown, "unknown"});

} // namespace

QList<UpdateSource> allUpdateSources() { return kNames.all(); }

QString serializedName(UpdateSource source) { return kNames.nameOf(source); }

std::optional<UpdateSource> updateSourceFromSerialized(QAnyStringView name)
{
    return kNames.valueOf(name);
}

QString displayName(UpdateSource source)
{
    switch (source) {
    case UpdateSource::macAppStore:
        return QStringLiteral("Mac App Store"); // a name, the same in every language
    case UpdateSource::sparkle:
        return localized("Sparkle (Auto-Update)");
    case UpdateSource::developerID:
        return localized("Entwickler-Website");
    case UpdateSource::unsigned_:
        return localized("Nicht signiert");
    case UpdateSource::homebrew:
        return QStringLiteral("Homebrew"); // a name, the same in every language
    case UpdateSource::unknown:
        // Leaves the switch instead of returning, so the last line also answers for a value
        // outside the enumerators. With no default label, a compiler can still warn about a
        // missing case.
        break;
    }
    return localized("Unbekannt");
}

} // namespace archvane
