/*
 * Gives the state of an update check its stored name, its hash and its text for display. One table
 * serves both name directions, so a name written from it can be read back to the same case.
 */
#include "model/update_check_result.h"

#include "platform/enum_names.h"
#include "platform/strings.h"

#include <QHashFunctions>

namespace archvane {
namespace {

constexpr auto kNames = makeEnumNames<UpdateCheckResult::Case>(
    std::pair{UpdateCheckResult::Case::notChecked, "notChecked"},
    std::pair{UpdateCheckResult::Case::checking, "checking"},
    std::pair{UpdateCheckResult::Case::upToDate, "upToDate"},
    std::pair{UpdateCheckResult::Case::updateAvailable, "updateAvailable"},
    std::pair{UpdateCheckResult::Case::noFeed, "noFeed"},
    std::pair{UpdateCheckResult::Case::failed, "failed"});

} // namespace

QString serializedName(UpdateCheckResult::Case c) { return kNames.nameOf(c); }

std::optional<UpdateCheckResult::Case> updateCheckCaseFromSerialized(QAnyStringView name)
{
    return kNames.valueOf(name);
}

size_t qHash(const UpdateCheckResult &result, size_t seed)
{
    // Kind and payload are the two members equality compares, so equal results hash alike, and the
    // kind still counts where two results carry the same version.
    return qHashMulti(seed, static_cast<int>(result.kind()), result.payload());
}

QString UpdateCheckResult::displayText() const
{
    switch (m_case) {
    case Case::notChecked:
        return QStringLiteral("\u2014"); // the same in every language
    case Case::checking:
        return localized("Prüfe …");
    case Case::upToDate:
        return localized("Aktuell (%1)", m_payload);
    case Case::updateAvailable:
        return localized("Update verfügbar → %1", m_payload);
    case Case::noFeed:
        return localized("Keine Quelle");
    case Case::failed:
        break;
    }
    // Reached for failed, whose break leads here so that the function ends in a return on every
    // path.
    return localized("Fehler: %1", m_payload);
}

} // namespace archvane
