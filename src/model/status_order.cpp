/*
 * Turns statuses into numbers and decides from them which one is worse. The chosen ordering moves
 * unknown, needsRosetta and incompatible, while native stays 0.
 */
#include "model/status_order.h"

#include <algorithm>

namespace archvane {

int severity(CompatibilityStatus status, StatusOrdering ordering)
{
    switch (status) {
    case CompatibilityStatus::native:
        return 0;
    case CompatibilityStatus::unknown:
        return ordering == StatusOrdering::bundleHelper ? 0 : 1;
    // packageFile swaps these two: needsRosetta 3 and incompatible 2, against 2 and 3 in the other
    // orderings.
    case CompatibilityStatus::needsRosetta:
        return ordering == StatusOrdering::packageFile ? 3 : 2;
    case CompatibilityStatus::incompatible:
        return ordering == StatusOrdering::packageFile ? 2 : 3;
    }
    return 1;
}

QList<CompatibilityStatus> statusesWorstFirst()
{
    QList<CompatibilityStatus> statuses = allCompatibilityStatuses();
    // Greater severity goes first: 3 incompatible, 2 needsRosetta, 1 unknown, 0 native.
    std::stable_sort(
        statuses.begin(), statuses.end(),
        [](CompatibilityStatus a, CompatibilityStatus b) { return severity(a) > severity(b); });
    return statuses;
}

bool cannotRunNatively(CompatibilityStatus status)
{
    return status == CompatibilityStatus::needsRosetta ||
           status == CompatibilityStatus::incompatible;
}

std::optional<CompatibilityStatus> worseHelperStatus(std::optional<CompatibilityStatus> sofar,
                                                     CompatibilityStatus status)
{
    if (!cannotRunNatively(status))
        return sofar;
    // The strict comparison keeps the earlier status on a tie; incompatible (3) replaces
    // needsRosetta (2), not the reverse.
    if (!sofar || severity(status, StatusOrdering::bundleHelper) >
                      severity(*sofar, StatusOrdering::bundleHelper))
        return status;
    return sofar;
}

} // namespace archvane
