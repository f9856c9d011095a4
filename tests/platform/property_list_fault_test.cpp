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

// Found by fuzzing: a dictionary key of a binary list holding a NUL character aborted the
// process in the library's key accessor, for one-byte and for UTF-16 text alike.
TEST(PropertyListFaultTest, BinaryKeyWithANulCharacterMakesTheListMalformed)
{
    // {"a\0b": "x", "P": "/usr/local/bin/tool"}
    static constexpr char kAscii[] =
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xd2\x01\x02\x03\x04\x51\x50\x53\x61\x00\x62\x5f"
        "\x10\x13\x2f\x75\x73\x72\x2f\x6c\x6f\x63\x61\x6c\x2f\x62\x69\x6e\x2f\x74\x6f\x6f"
        "\x6c\x51\x78\x08\x0d\x0f\x13\x29\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00"
        "\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x2b";
    // {"\u00e4\0": "x"}, the key stored as UTF-16
    static constexpr char kUtf16[] =
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x62\x00\xe4\x00\x00\x51\x78\x08\x0b"
        "\x10\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x12";
    EXPECT_EQ(parsePropertyList(QByteArray(kAscii, sizeof kAscii - 1)), std::nullopt);
    EXPECT_EQ(parsePropertyList(QByteArray(kUtf16, sizeof kUtf16 - 1)), std::nullopt);

    // The same ASCII list with an ordinary key is read.
    QByteArray clean(kAscii, sizeof kAscii - 1);
    clean[17] = 'c';
    const auto list = parsePropertyList(clean);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->value(QStringLiteral("acb")).toString(), QStringLiteral("x"));
    EXPECT_EQ(list->value(QStringLiteral("P")).toString(), QStringLiteral("/usr/local/bin/tool"));
}

} // namespace
} // namespace archvane
