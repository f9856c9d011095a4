/*
 * Runs once over the items and gives each set text field the first equal value met so far,
 * whichever field held it; one hash, kept for the call, remembers them. Architecture lists go
 * through sharedArchitectureList() instead.
 */
#include "model/shared_values.h"

#include <QHash>

namespace archvane {

void shareRepeatedValues(QList<ScanItem> &items)
{
    QHash<QString, SharedOptionalText> held;
    for (ScanItem &item : items) {
        for (SharedOptionalText *field : {&item.version, &item.vendor, &item.teamIdentifier,
                                          &item.owner, &item.categoryDescription}) {
            if (!*field)
                continue;
            if (const auto found = held.constFind(**field); found != held.cend())
                *field = *found;
            else
                held.insert(**field, *field);
        }
        item.architecture.architectures =
            sharedArchitectureList(std::move(item.architecture.architectures));
    }
}

} // namespace archvane
