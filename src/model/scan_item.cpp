/*
 * Computes the hash of a scanned item from the same members its equality compares.
 */
#include "model/scan_item.h"

#include <QHashFunctions>

namespace archvane {

size_t qHash(const ScanItem &item, size_t seed)
{
    // Each call's result seeds the next, so every group of members counts in the final value; the
    // grouping itself has no meaning.
    seed = qHashMulti(seed, item.id, item.name, item.path, static_cast<int>(item.kind),
                      item.architecture, static_cast<int>(item.status), item.rosettaHelpers);
    seed = qHashMulti(seed, item.bundleIdentifier, item.version, item.buildNumber, item.vendor,
                      item.teamIdentifier, item.owner, item.categoryDescription,
                      item.sparkleFeedURL, item.damage);
    seed = qHashMulti(seed, item.sizeOnDisk, item.lastModified);
    return qHashMulti(seed, static_cast<int>(item.updateSource), item.updateResult,
                      item.leftoverVersions);
}

} // namespace archvane
