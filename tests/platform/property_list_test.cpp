#include "platform/property_list.h"

#include "support/temp_dir.h"

#include <QDateTime>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <memory>

namespace archvane {
namespace {

const QByteArray kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleIdentifier</key><string>com.example.tool</string>
  <key>CFBundleShortVersionString</key><string>1.2 – Grün</string>
  <key>Count</key><integer>42</integer>
  <key>Negative</key><integer>-7</integer>
  <key>Ratio</key><real>0.5</real>
  <key>Enabled</key><true/>
  <key>Disabled</key><false/>
  <key>Blob</key><data>AAEC</data>
  <key>Built</key><date>2024-03-09T14:05:07Z</date>
  <key>ProgramArguments</key><array><string>/usr/bin/tool</string><string>--flag</string></array>
  <key>Nested</key><dict><key>Inner</key><string>value</string></dict>
  <key>Empty</key><dict/>
</dict>
</plist>
)";

void checkConverted(const QVariantMap &map)
{
    EXPECT_EQ(map.value("CFBundleIdentifier"), QVariant(QStringLiteral("com.example.tool")));
    EXPECT_EQ(map.value("CFBundleShortVersionString").toString(), QStringLiteral("1.2 – Grün"));
    EXPECT_EQ(map.value("Count").toLongLong(), 42);
    EXPECT_EQ(map.value("Negative").toLongLong(), -7);
    EXPECT_DOUBLE_EQ(map.value("Ratio").toDouble(), 0.5);
    EXPECT_EQ(map.value("Enabled").typeId(), QMetaType::Bool);
    EXPECT_TRUE(map.value("Enabled").toBool());
    EXPECT_FALSE(map.value("Disabled").toBool());
    EXPECT_EQ(map.value("Blob").toByteArray(), QByteArray::fromHex("000102"));
    EXPECT_EQ(map.value("Built").toDateTime(),
              QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7), Qt::UTC));
    EXPECT_EQ(map.value("ProgramArguments").toStringList(),
              (QStringList{"/usr/bin/tool", "--flag"}));
    EXPECT_EQ(map.value("Nested").toMap().value("Inner"), QVariant(QStringLiteral("value")));
    EXPECT_EQ(map.value("Empty").typeId(), QMetaType::QVariantMap);
    EXPECT_EQ(map.size(), 12);
}

// The same tree in the binary form, made by libplist itself.
QByteArray toBinary(const QByteArray &xml)
{
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
    EXPECT_NE(root, nullptr);
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    QByteArray binary(bytes, static_cast<qsizetype>(length));
    plist_to_bin_free(bytes);
    return binary;
}

TEST(PropertyListTest, ReadsXmlAndBinaryForms)
{
    const auto xml = parsePropertyList(kXml);
    ASSERT_TRUE(xml.has_value());
    checkConverted(*xml);

    const QByteArray binary = toBinary(kXml);
    ASSERT_TRUE(binary.startsWith("bplist00"));
    const auto parsed = parsePropertyList(binary);
    ASSERT_TRUE(parsed.has_value());
    checkConverted(*parsed);
    EXPECT_EQ(*parsed, *xml);
}

TEST(PropertyListTest, OnlyADictionaryCounts)
{
    const auto wrap = [](const char *body) -> QByteArray {
        return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">") + body +
               QByteArray("</plist>");
    };
    const QByteArray cases[] = {
        wrap("<array><string>a</string></array>"),
        wrap("<string>just text</string>"),
        wrap("<integer>1</integer>"),
        toBinary(wrap("<array><integer>1</integer></array>")),
        QByteArray(),
        QByteArray("not a property list at all"),
        QByteArray("bplist00garbage-that-is-no-table"),
        kXml.left(kXml.size() / 2), // cut in the middle
        toBinary(kXml).left(40),
        QByteArray("\x00\x01\x02\x03", 4),
    };
    for (const QByteArray &bytes : cases)
        EXPECT_FALSE(parsePropertyList(bytes).has_value()) << bytes.left(80).toStdString();

    const auto empty = parsePropertyList(wrap("<dict/>"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(PropertyListTest, ReadsFiles)
{
    test::TempDir dir;
    const auto fromFile =
        readPropertyListFile(dir.write(QStringLiteral("Info.plist"), toBinary(kXml)));
    ASSERT_TRUE(fromFile.has_value());
    checkConverted(*fromFile);
    EXPECT_FALSE(readPropertyListFile(dir.file(QStringLiteral("missing.plist"))).has_value());
    EXPECT_FALSE(readPropertyListFile(dir.path()).has_value());
}

// A binary list holding one dictionary {key: "x"}, written by hand so that the key can be
// anything, NUL bytes included. marker is the key's string marker (0x5n ASCII, 0x6n UTF-16).
QByteArray binaryWithKey(char marker, const QByteArray &key)
{
    QByteArray bytes("bplist00");
    bytes += QByteArray::fromHex("D10102"); // object 0: dictionary, key 1, value 2
    const char keyAt = static_cast<char>(bytes.size());
    bytes += marker;
    bytes += key; // object 1: the key
    const char valueAt = static_cast<char>(bytes.size());
    bytes += QByteArray::fromHex("5178"); // object 2: "x"
    const char tableAt = static_cast<char>(bytes.size());
    bytes += '\x08';
    bytes += keyAt;
    bytes += valueAt;                                           // offset table
    bytes += QByteArray(6, '\0') + QByteArray::fromHex("0101"); // offset and reference size
    bytes += QByteArray::fromHex("0000000000000003");           // three objects
    bytes += QByteArray::fromHex("0000000000000000");           // top object 0
    bytes += QByteArray(7, '\0') + tableAt;                     // where the table starts
    return bytes;
}

// The parsing library aborts the process on a key with a NUL byte; such lists are refused.
TEST(PropertyListTest, KeysHoldingNulAreRefusedNotFatal)
{
    const QByteArray xmlHead = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>";
    const QByteArray xmlTail = "</key><string>x</string></dict></plist>";
    struct Case {
        const char *name;
        QByteArray bytes;
        bool parses;
    };
    const Case cases[] = {
        {"binary ASCII key", binaryWithKey('\x52', "ab"), true},
        {"binary ASCII key with NUL", binaryWithKey('\x52', QByteArray("a\0", 2)), false},
        {"binary UTF-16 key", binaryWithKey('\x62', QByteArray("\0a\0b", 4)), true},
        {"binary UTF-16 key with NUL", binaryWithKey('\x62', QByteArray("\0a\0\0", 4)), false},
        {"XML key", xmlHead + "ab" + xmlTail, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parsePropertyList(c.bytes);
        ASSERT_EQ(parsed.has_value(), c.parses);
        if (c.parses)
            EXPECT_EQ(parsed->value(QStringLiteral("ab")), QVariant(QStringLiteral("x")));
    }
}

} // namespace
} // namespace archvane
