#include "model/status_order.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

using enum CompatibilityStatus;

// The three orderings side by side, most severe first in each row: the list puts what
// cannot run at all first, a package is named after an Intel-only file before a 32-bit
// one, and of a bundle's helpers only those that cannot run natively count.
TEST(StatusOrderTest, TheOrderingsSideBySide)
{
    struct Case {
        StatusOrdering ordering;
        std::vector<std::vector<CompatibilityStatus>> fromWorst; // ties grouped
    };
    const Case cases[] = {
        {StatusOrdering::display, {{incompatible}, {needsRosetta}, {unknown}, {native}}},
        {StatusOrdering::packageFile, {{needsRosetta}, {incompatible}, {unknown}, {native}}},
        {StatusOrdering::bundleHelper, {{incompatible}, {needsRosetta}, {unknown, native}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ordering));
        int previous = INT_MAX;
        for (const auto &tied : c.fromWorst) {
            const int rank = severity(tied.front(), c.ordering);
            EXPECT_LT(rank, previous);
            for (const CompatibilityStatus status : tied)
                EXPECT_EQ(severity(status, c.ordering), rank);
            previous = rank;
        }
    }
    EXPECT_EQ(severity(native), 0);
    EXPECT_EQ(statusesWorstFirst(),
              (QList<CompatibilityStatus>{incompatible, needsRosetta, unknown, native}));
}

TEST(StatusOrderTest, HelperStatusIsTheWorstOfThoseThatCannotRunNatively)
{
    const std::optional<CompatibilityStatus> none;
    EXPECT_EQ(worseHelperStatus(none, native), none);
    EXPECT_EQ(worseHelperStatus(none, unknown), none);
    EXPECT_EQ(worseHelperStatus(none, needsRosetta), needsRosetta);
    EXPECT_EQ(worseHelperStatus(needsRosetta, incompatible), incompatible);
    EXPECT_EQ(worseHelperStatus(incompatible, needsRosetta), incompatible);
    EXPECT_EQ(worseHelperStatus(needsRosetta, native), needsRosetta);
    EXPECT_FALSE(cannotRunNatively(unknown));
    EXPECT_TRUE(cannotRunNatively(incompatible));
}

} // namespace
} // namespace archvane
