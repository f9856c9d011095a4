#pragma once

#include "model/urgency.h"

#include <QList>
#include <QString>

#include <optional>

namespace archvane {

// The seven status filters of the sidebar, in sidebar order. "all" holds every item,
// "needsAttention" the union of the next two, and the last five partition the items.
enum class StatusFilter {
    all,
    needsAttention,
    breaksOnMacOS28,
    partiallyAffected,
    switchToNative,
    ready,
    notRelevant
};

QList<StatusFilter> allStatusFilters();
QString serializedName(StatusFilter filter); // the case name, as logged
std::optional<StatusFilter> statusFilterFromSerialized(const QString &name);
QString title(StatusFilter filter); // in the start-up language
QString symbolName(StatusFilter filter);
// The sidebar tint: "secondary", "orange", "red", "yellow", "blue" or "green".
QString tintName(StatusFilter filter);
// Whether the filter holds items of this urgency (an item's urgency comes from its
// recommendation, never from its status directly).
bool includes(StatusFilter filter, Urgency urgency);

} // namespace archvane
