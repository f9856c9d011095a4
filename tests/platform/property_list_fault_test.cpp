#include "platform/property_list.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

// Found by fuzzing: a NUL byte inside a string made the library's copying accessor abort
// the whole process. Such a list is refused like any other malformed one.
TEST(PropertyListFaultTest, StringWithANulByteMakesTheListMalformed)
{
    static constexpr char kXml[] = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                   "<key>Program</key><string>/App\0lications/A</string>"
                                   "<key>Label</key><string>ok</string></dict></plist>";
    const QByteArray bytes(kXml, sizeof kXml - 1);
    ASSERT_EQ(bytes.count('\0'), 1);
    EXPECT_EQ(parsePropertyList(bytes), std::nullopt);

    // The same XML without the NUL byte is read.
    QByteArray clean = bytes;
    clean.replace('\0', "");
    const auto list = parsePropertyList(clean);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->value(QStringLiteral("Program")).toString(), QStringLiteral("/Applications/A"));
    EXPECT_EQ(list->value(QStringLiteral("Label")).toString(), QStringLiteral("ok"));
}

} // namespace
} // namespace archvane
