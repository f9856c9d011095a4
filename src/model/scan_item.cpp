#include "model/scan_item.h"

#include <QHashFunctions>

namespace archvane {
namespace {

// An absent value hashes apart from every present one.
template <typename T> size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

size_t qHash(const ScanItem &item, size_t seed)
{
    seed = qHashMulti(seed, item.id, item.name, item.path, static_cast<int>(item.kind),
                      item.architecture, static_cast<int>(item.status), item.rosettaHelpers);
    for (const auto *text : {&item.bundleIdentifier, &item.version, &item.buildNumber, &item.vendor,
                             &item.teamIdentifier, &item.owner, &item.categoryDescription,
                             &item.sparkleFeedURL, &item.damage})
        seed = hashOptional(*text, seed);
    seed = hashOptional(item.sizeOnDisk, seed);
    seed = hashOptional(item.lastModified, seed);
    return qHashMulti(seed, static_cast<int>(item.updateSource), item.updateResult,
                      item.leftoverVersions);
}

} // namespace archvane
