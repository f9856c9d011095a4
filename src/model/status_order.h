#pragma once

#include "model/architecture.h"

#include <QList>

#include <optional>

namespace archvane {

// How bad a status is, from native (0) up; each ordering answers one question.
enum class StatusOrdering {
    // The one of the list, the reports and everything a user sorts by: what cannot run at
    // all first, then what needs Rosetta, what could not be read, what runs natively.
    display,
    // Which file of a package stands for it: an Intel-only file must not hide behind a
    // 32-bit one, as Rosetta is the thing to install or replace.
    packageFile,
    // Which of a bundle's embedded executables stands for them: only those that cannot run
    // natively count (needs Rosetta, cannot run), the one that cannot run at all first.
    bundleHelper,
};

int severity(CompatibilityStatus status, StatusOrdering ordering = StatusOrdering::display);

// Every status, the worst first in the display ordering: the order of counts per status.
QList<CompatibilityStatus> statusesWorstFirst();

// A file with this status is listed as one that cannot run natively (a Rosetta helper).
bool cannotRunNatively(CompatibilityStatus status);

// The status that stands for a bundle's helpers seen so far, with one more taken in:
// nothing while none cannot run natively.
std::optional<CompatibilityStatus> worseHelperStatus(std::optional<CompatibilityStatus> sofar,
                                                     CompatibilityStatus status);

} // namespace archvane
