/*
 * Checks that property lists, from bytes or from a file, become a QVariantMap, and that refused
 * input gives std::nullopt. The lists are XML and old-style text written as literals, the binary
 * form libplist makes from XML in toBinary, and binary lists put together byte by byte for shapes
 * that need exact control. Most tests run a table of such inputs through parsePropertyList and
 * compare the answers. In the hand-built lists, object numbers, offsets and counts depend on each
 * other, so a changed helper has to keep its trailer in step.
 */
#include "platform/property_list.h"

#include "support/temp_dir.h"

#include <QDateTime>
#include <QtEndian>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <memory>

namespace archvane {
namespace {

// Has twelve top-level keys, a number checkConverted relies on. The data AAEC is base64 for the
// bytes 00 01 02.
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
    // toMap() would give an empty map for a missing value too; only the type shows that the empty
    // dictionary was kept.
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
    // Copies the bytes, so libplist's own buffer can be freed by its matching function before the
    // return.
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
    // The first four are whole lists whose top value is no dictionary, the rest are broken. Forty
    // bytes keep the bplist00 header but lose the trailer at the end, without which no object can
    // be found. The last literal gives its length because it starts with a NUL byte.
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

QByteArray utf16(const QString &text, QSysInfo::Endian order)
{
    // After the byte-order mark come two bytes per UTF-16 unit: G (0x0047) becomes 47 00 in
    // little-endian and 00 47 in big-endian order.
    QByteArray bytes =
        order == QSysInfo::LittleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes +=
            order == QSysInfo::LittleEndian ? QByteArray(1, low) + high : QByteArray(1, high) + low;
    }
    return bytes;
}

QString nested(const QString &open, const QString &close, int depth, const QString &inner)
{
    // With depth 2, open {a=(, close );} and no inner text, this gives {a=({a=();});}. close is
    // repeated as it stands, so it must undo one whole open.
    return open.repeated(depth) + inner + close.repeated(depth);
}

// Every form a list comes in, and the broken ones, as a table: each row's bytes give the
// dictionary, or nothing.
TEST(PropertyListTest, ReadsEveryFormAndRefusesBrokenOnes)
{
    // The declaration says UTF-16 in the UTF-8 rows as well, so the reader has to go by the bytes
    // and not by the declared encoding.
    const QString xml =
        QStringLiteral(R"(<?xml version="1.0" encoding="UTF-16"?><plist version="1.0"><dict>)"
                       "<key>CFBundleName</key><string>Grün ✓</string>"
                       "<key>CFBundleExecutable</key><string>Tool</string></dict></plist>");
    const QString text =
        QStringLiteral("// written by hand\n{\n  CFBundleName = \"Grün ✓\"; /* the name */\n"
                       "  CFBundleExecutable = Tool;\n}\n");
    const QVariantMap tool{{QStringLiteral("CFBundleName"), QStringLiteral("Grün ✓")},
                           {QStringLiteral("CFBundleExecutable"), QStringLiteral("Tool")}};
    const QVariantMap full{
        {QStringLiteral("quoted"), QStringLiteral("a \"b\"\n\t\\ 'c' \u00e9\u2713 A")},
        {QStringLiteral("single"), QStringLiteral("it's")},
        {QStringLiteral("bare"), QStringLiteral("com.example.tool-2_$/:")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("list"),
         QVariantList{QStringLiteral("a"), QVariantList{},
                      QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}}},
        {QStringLiteral("trailing"), QVariantList{QStringLiteral("x")}},
        {QStringLiteral("bytes"), QByteArray::fromHex("0fbd77ff")},
        {QStringLiteral("dictionary"), QVariantMap{}},
    };
    // A raw literal, so the escapes reach the parser: octal \351 is 3*64 + 5*8 + 1 = 233, which is
    // U+00E9, and \101 is 65, the letter A. The trailing comma in (x,) adds no element.
    const QString fullText =
        QStringLiteral(R"({ quoted = "a \"b\"\n\t\\ 'c' \351\U2713 \101"; single = 'it\'s';)"
                       R"( bare = com.example.tool-2_$/:; empty = ""; "list" = (a, (), {k = v;});)"
                       R"( trailing = (x,); bytes = <0fbd 77FF>; dictionary = {}; })");
    // In the rows, {} for parsed is std::nullopt, a refused list, while QVariantMap{} is an
    // accepted list with no entries.
    struct Case {
        const char *name;
        QByteArray bytes;
        std::optional<QVariantMap> parsed;
    };
    const Case cases[] = {
        {"XML in UTF-8", xml.toUtf8(), tool},
        {"XML in UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + xml.toUtf8(), tool},
        {"XML in UTF-16, little-endian", utf16(xml, QSysInfo::LittleEndian), tool},
        {"XML in UTF-16, big-endian", utf16(xml, QSysInfo::BigEndian), tool},
        {"binary", toBinary(xml.toUtf8()), tool},
        {"old text", text.toUtf8(), tool},
        {"old text in UTF-16", utf16(text, QSysInfo::BigEndian), tool},
        {"old text, every kind of value", fullText.toUtf8(), full},
        {"old text, empty", "{}", QVariantMap{}},
        {"old text nested as deep as allowed", nested("{a=(", ");}", 64, QString()).toUtf8(),
         []() {
             // Built from the inside out: the empty list is the 64th array, the loop puts 63 pairs
             // of dictionary and list around it, and the return adds the outermost dictionary.
             // These 128 nested containers are accepted; the next row has 130 and is refused.
             QVariant inner = QVariantList{};
             for (int i = 0; i < 63; ++i)
                 inner = QVariantList{QVariantMap{{QStringLiteral("a"), inner}}};
             return QVariantMap{{QStringLiteral("a"), inner}};
         }()},
        {"old text nested one deeper", nested("{a=(", ");}", 65, QString()).toUtf8(), {}},
        {"old text, an array at the top", "(a, b)", {}},
        {"old text, a string at the top", "Tool", {}},
        {"old text, no semicolon", "{ a = b }", {}},
        {"old text, a dictionary as key", "{ {a = b;} = c; }", {}},
        {"old text, data as key", "{ <00> = c; }", {}},
        {"old text, text after the dictionary", "{ a = b; } c", {}},
        {"old text, unterminated string", "{ a = \"b; }", {}},
        {"old text, unterminated comment", "{ a = b; } /* ", {}},
        {"old text, escape at the end", "{ a = \"\\", {}},
        {"old text, odd hex digits", "{ a = <abc>; }", {}},
        {"old text, no comma between elements", "{ a = (b c); }", {}},
        {"old text, not UTF-8", "{ a = \"\xff\"; }", {}},
        {"UTF-16, an odd byte", utf16(text, QSysInfo::LittleEndian) + 'x', {}},
        {"only white space", " \n\t ", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsePropertyList(c.bytes), c.parsed);
    }
}

// A binary list of hand-made objects (marker and contents each), 4-byte references.
QByteArray binaryList(const QList<QByteArray> &objects)
{
    const auto be = [](quint64 value, int size) {
        QByteArray bytes;
        for (int i = size - 1; i >= 0; --i)
            bytes += static_cast<char>(value >> (8 * i));
        return bytes;
    };
    QByteArray bytes("bplist00");
    QList<qsizetype> offsets;
    // An object's place in the list is the number by which others refer to it. Its offset is noted
    // before its bytes are added, so the first lies at 8, behind the header.
    for (const QByteArray &object : objects) {
        offsets.append(bytes.size());
        bytes += object;
    }
    const qsizetype table = bytes.size();
    for (const qsizetype offset : offsets)
        bytes += be(offset, 4);
    // The trailer is 32 bytes: six unused, the sizes of an offset and of a reference, then the
    // object count, the top object and the table's start in 8 bytes each. The top object is 0, so
    // the dictionary must come first in objects.
    bytes += QByteArray(6, '\0') + "\x04\x04";
    return bytes + be(objects.size(), 8) + be(0, 8) + be(table, 8);
}

QByteArray reference(quint32 index)
{
    // Must be four bytes wide, as binaryList's trailer declares; two would not reach 800,000
    // objects.
    QByteArray bytes(4, '\0');
    qToBigEndian(index, bytes.data());
    return bytes;
}

// {k: [[...[true]...]]}: arrays nested depth deep, or each array naming the next width times,
// which the library expands into width^depth nodes.
QByteArray binaryArrays(int depth, int width)
{
    QList<QByteArray> objects{"\xD1" + reference(1) + reference(2), "\x51k"};
    for (int level = 0; level < depth; ++level) {
        // A count below 15 fits in the low half of the marker. From 15 on that half is F and the
        // count follows as a one-byte integer (0x10), so width 15 gives AF 10 0F, and width may be
        // 255 at most.
        const QByteArray marker = width < 15 ? QByteArray(1, static_cast<char>(0xA0 | width))
                                             : "\xAF\x10" + QByteArray(1, static_cast<char>(width));
        // The array of this level is object 2 + level, so 3 + level is the next one; for the last
        // level it is the true value appended after the loop.
        objects.append(marker + reference(3 + level).repeated(width));
    }
    objects.append("\x09");
    return binaryList(objects);
}

// Lists that crash the parsing library or take all memory are refused before it sees them.
TEST(PropertyListTest, RefusesListsThatNestTooDeepOrExpandTooFar)
{
    // The comment and the escaped text look like opening tags but open nothing, so a depth count
    // that took them for arrays would come out too high.
    const auto xmlArrays = [](int depth) {
        return nested(QStringLiteral("<array>"), QStringLiteral("</array>"), depth,
                      QStringLiteral("<true/><!-- <array> --><string>&lt;array&gt;</string>"))
            .prepend(QStringLiteral("<plist><dict><key>k</key>"))
            .append(QStringLiteral("</dict></plist>"))
            .toUtf8();
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        bool parses;
    };
    // With the dictionary around them, 127 arrays make 128 nested containers and 129 make 130.
    // 15^4 is 50,625 nodes and 15^8 about 2.56 billion, though each array takes just 63 bytes. The
    // array that holds itself is object 2 and refers to object 2, so expanding it would have no
    // end.
    const Case cases[] = {
        {"binary, 127 arrays deep", binaryArrays(127, 1), true},
        {"binary, 129 arrays deep", binaryArrays(129, 1), false},
        {"binary, 800,000 arrays deep (overflows the library's stack)", binaryArrays(800000, 1),
         false},
        {"binary, 15^4 nodes from 4 objects", binaryArrays(4, 15), true},
        {"binary, 15^8 nodes from 8 objects (takes all memory)", binaryArrays(8, 15), false},
        {"binary, an array that holds itself",
         binaryList({"\xD1" + reference(1) + reference(2), "\x51k", "\xA1" + reference(2)}), false},
        {"XML, 127 arrays deep", xmlArrays(127), true},
        {"XML, 129 arrays deep", xmlArrays(129), false},
        {"XML, 1,000,000 arrays deep (overflows the library's stack)", xmlArrays(1000000), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsePropertyList(c.bytes).has_value(), c.parses);
    }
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
// An unreached object, when given, is in the table but in no container.
QByteArray binaryWithKey(char marker, const QByteArray &key, const QByteArray &unreached = {})
{
    // The low half of marker counts characters, not bytes, and has to match key: 0x52 goes with
    // two bytes, 0x62 with four. Offsets are stored in one byte each, so the table has to start
    // before byte 256.
    QByteArray bytes("bplist00");
    bytes += QByteArray::fromHex("D10102"); // object 0: dictionary, key 1, value 2
    // With the key ab, the key lies at 11 (8 for the header, 3 for the dictionary), the value at
    // 14 and the table at 16.
    const char keyAt = static_cast<char>(bytes.size());
    bytes += marker;
    bytes += key; // object 1: the key
    const char valueAt = static_cast<char>(bytes.size());
    bytes += QByteArray::fromHex("5178"); // object 2: "x"
    const char unreachedAt = static_cast<char>(bytes.size());
    bytes += unreached; // object 3, if any
    const char tableAt = static_cast<char>(bytes.size());
    bytes += '\x08';
    bytes += keyAt;
    bytes += valueAt; // offset table
    // The table needs one entry for each object counted in the trailer, so this goes together with
    // the 3 or 4 below.
    if (!unreached.isEmpty())
        bytes += unreachedAt;
    bytes += QByteArray(6, '\0') + QByteArray::fromHex("0101");       // offset and reference size
    bytes += QByteArray(7, '\0') + char(unreached.isEmpty() ? 3 : 4); // objects
    bytes += QByteArray::fromHex("0000000000000000");                 // top object 0
    bytes += QByteArray(7, '\0') + tableAt;                           // where the table starts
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
    // Keys with a NUL give their length, since the literal alone would end at that byte. The last
    // row splits its literal after \x52, because the a behind it would be read as another hex
    // digit.
    const Case cases[] = {
        {"binary ASCII key", binaryWithKey('\x52', "ab"), true},
        {"binary ASCII key with NUL", binaryWithKey('\x52', QByteArray("a\0", 2)), false},
        {"binary UTF-16 key", binaryWithKey('\x62', QByteArray("\0a\0b", 4)), true},
        {"binary UTF-16 key with NUL", binaryWithKey('\x62', QByteArray("\0a\0\0", 4)), false},
        {"XML key", xmlHead + "ab" + xmlTail, true},
        // The library reads only what the top object leads to, and so does the check.
        {"binary, NUL in a text no container holds",
         binaryWithKey('\x52', "ab",
                       QByteArray("\x52"
                                  "a\0",
                                  3)),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parsePropertyList(c.bytes);
        // Ends the test on a mismatch, so parsed is not read below when it is empty.
        ASSERT_EQ(parsed.has_value(), c.parses);
        if (c.parses) {
            EXPECT_EQ(parsed->value(QStringLiteral("ab")), QVariant(QStringLiteral("x")));
        }
    }
}

} // namespace
} // namespace archvane
