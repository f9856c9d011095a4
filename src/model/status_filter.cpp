/*
 * Gives each status filter its stored name, title, symbol and tint, and decides which urgencies it
 * holds. Four filters stand for a single urgency: singleUrgency maps them, title and tint are
 * borrowed from that urgency, and includes compares against the same mapping, so label and content
 * stay in step. The other three are spelled out where they are needed.
 */
#include "model/status_filter.h"

#include "platform/enum_names.h"
#include "platform/strings.h"

namespace archvane {
namespace {

constexpr auto kNames = makeEnumNames<StatusFilter>(
    std::pair{StatusFilter::all, "all"}, std::pair{StatusFilter::needsAttention, "needsAttention"},
    std::pair{StatusFilter::breaksOnMacOS28, "breaksOnMacOS28"},
    std::pair{StatusFilter::partiallyAffected, "partiallyAffected"},
    std::pair{StatusFilter::switchToNative, "switchToNative"},
    std::pair{StatusFilter::ready, "ready"}, std::pair{StatusFilter::notRelevant, "notRelevant"});

// The urgency a single-level filter stands for.
std::optional<Urgency> singleUrgency(StatusFilter filter)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a filter is added.
    switch (filter) {
    case StatusFilter::breaksOnMacOS28:
        return Urgency::breaksOnMacOS28;
    case StatusFilter::partiallyAffected:
        return Urgency::partiallyAffected;
    case StatusFilter::switchToNative:
        return Urgency::switchToNative;
    case StatusFilter::ready:
        return Urgency::ready;
    case StatusFilter::all:
    case StatusFilter::needsAttention:
    case StatusFilter::notRelevant:
        break;
    }
    return std::nullopt;
}

} // namespace

QList<StatusFilter> allStatusFilters() { return kNames.all(); }

QString serializedName(StatusFilter filter) { return kNames.nameOf(filter); }

std::optional<StatusFilter> statusFilterFromSerialized(const QString &name)
{
    return kNames.valueOf(name);
}

QString title(StatusFilter filter)
{
    if (const auto urgency = singleUrgency(filter))
        return title(*urgency);
    switch (filter) {
    case StatusFilter::all:
        return localized("Alle");
    case StatusFilter::needsAttention:
        return localized("Handlungsbedarf");
    default:
        break;
    }
    // Left for notRelevant, the one filter that has not returned by now.
    return localized("Kein Rosetta-Thema");
}

QString symbolName(StatusFilter filter)
{
    switch (filter) {
    case StatusFilter::all:
        return QStringLiteral("square.grid.2x2");
    case StatusFilter::needsAttention:
        return QStringLiteral("exclamationmark.triangle.fill");
    case StatusFilter::notRelevant:
        return QStringLiteral("minus.circle");
    default:
        break;
    }
    // The four single-urgency filters share this symbol.
    return QStringLiteral("circle.fill");
}

QString tintName(StatusFilter filter)
{
    if (const auto urgency = singleUrgency(filter))
        return colourName(*urgency);
    // Both all and notRelevant get the secondary tint.
    return filter == StatusFilter::needsAttention ? QStringLiteral("orange")
                                                  : QStringLiteral("secondary");
}

bool includes(StatusFilter filter, Urgency urgency)
{
    if (const auto single = singleUrgency(filter))
        return urgency == *single;
    switch (filter) {
    case StatusFilter::all:
        return true;
    case StatusFilter::needsAttention:
        return needsAttention(urgency);
    default:
        break;
    }
    // Left for notRelevant, which takes the two urgencies that singleUrgency never yields; without
    // it, items of these would appear under no single-level filter.
    return urgency == Urgency::alreadyBroken || urgency == Urgency::unknown;
}

} // namespace archvane
