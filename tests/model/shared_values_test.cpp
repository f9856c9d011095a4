#include "model/shared_values.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

// Each text made anew, as a scan reads it from each item's own files.
QString fresh(const char *text) { return QString::fromUtf8(text); }

ScanItem itemOf(const char *name, const char *vendor)
{
    ScanItem item;
    item.name = fresh(name);
    item.path = u"/Applications/"_qs + item.name + u".app"_qs;
    item.architecture = {{CPUArch::x86_64, CPUArch::arm64}, true};
    item.version = fresh("1.0");
    item.vendor = fresh(vendor);
    item.teamIdentifier = fresh("ABCDE12345");
    item.owner = fresh("anna");
    item.categoryDescription = fresh("Musik");
    return item;
}

TEST(SharedValuesTest, EqualValuesOfAScanAreHeldOnceAndSayTheSame)
{
    QList<ScanItem> items{itemOf("A", "Example GmbH"), itemOf("B", "Example GmbH"),
                          itemOf("C", "Other AG")};
    items[2].version = QString(); // present and empty
    items[2].owner.reset();
    const QList<ScanItem> before = items;
    shareRepeatedValues(items);
    EXPECT_EQ(items, before);
    for (const auto field : {&ScanItem::version, &ScanItem::vendor, &ScanItem::teamIdentifier,
                             &ScanItem::owner, &ScanItem::categoryDescription})
        EXPECT_EQ(&*(items[0].*field), &*(items[1].*field));
    EXPECT_EQ(items[0].architecture.architectures.constData(),
              items[2].architecture.architectures.constData());
    EXPECT_EQ(*items[2].vendor, u"Other AG"_qs);
    EXPECT_TRUE(items[2].version.has_value());
    EXPECT_FALSE(items[2].owner.has_value());

    items[1].vendor = u"Changed"_qs; // a change to one item leaves the others as they were
    EXPECT_EQ(*items[0].vendor, u"Example GmbH"_qs);
}

} // namespace
} // namespace archvane
