#include "model/location_groups.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

namespace archvane {
namespace {

// A copied row that keeps another's flag, key or switch would make one group unreachable
// from the cache, the report or the command line.
TEST(LocationGroupsTest, EachFlagKeyAndSwitchBelongsToOneGroup)
{
    QSet<QString> keys;
    QSet<QString> switches;
    QList<bool ScanOptions::*> flags;
    for (const LocationGroup &group : locationGroups()) {
        SCOPED_TRACE(group.key);
        EXPECT_FALSE(flags.contains(group.flag));
        flags.append(group.flag);
        EXPECT_FALSE(keys.contains(QLatin1String(group.key)));
        keys.insert(QLatin1String(group.key));
        EXPECT_FALSE(switches.contains(QLatin1String(group.cliSwitch)));
        switches.insert(QLatin1String(group.cliSwitch));
        // A group on by default is left out by its switch, one off by default added.
        EXPECT_EQ(QLatin1String(group.cliSwitch).startsWith(QLatin1String("no-")),
                  onByDefault(group));
        EXPECT_FALSE(group.folders.empty());
        EXPECT_EQ(group.discovery == LocationDiscovery::bundles ||
                      group.discovery == LocationDiscovery::runtimes,
                  !group.extensions.empty());
    }
}

} // namespace
} // namespace archvane
