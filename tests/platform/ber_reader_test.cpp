/*
 * Checks the reader that splits BER data into elements, first on small hand-written byte strings
 * and then on real signatures. The small cases cover both ways to state a length, and malformed
 * input, which must end the reading. For the signatures, a fixture is signed, its CMS data is
 * re-encoded with indefinite lengths, and the signer's name must come out the same from both
 * forms.
 */
#include "platform/ber_reader.h"

#include "platform/cms_signature.h"
#include "platform/file_system.h"
#include "support/fixture_signing.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

// fromHex skips characters that are not hex digits, so the spaces in the strings only group the
// bytes for the eye.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

TEST(BerReaderTest, ReadsDefiniteAndIndefiniteLengths)
{
    struct Case {
        const char *bytes;
        quint8 tag;
        const char *contents;
        int encodingSize;
    };
    // encodingSize counts the tag, the length and any end marker, while contents leaves them out.
    // In the second row, 30 80 and the closing 00 00 surround three bytes, which makes 7. In the
    // nested row, the first 00 00 closes the inner element and stays in the outer contents: 2 + 7
    // + 2 = 11.
    const Case cases[] = {
        {"3006020105 0401aa", 0x30, "0201050401aa", 8},
        {"3080020105 0000", 0x30, "020105", 7},                   // indefinite
        {"3080a080020101 0000 0000", 0x30, "a0800201010000", 11}, // nested indefinite
        {"048103aabbcc", 0x04, "aabbcc", 6},                      // long-form length
        {"0500", 0x05, "", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        const QByteArray data = hex(c.bytes);
        BerReader reader(data);
        const auto element = reader.next();
        ASSERT_TRUE(element.has_value());
        EXPECT_EQ(element->tag, c.tag);
        EXPECT_EQ(element->contents.toByteArray(), hex(c.contents));
        EXPECT_EQ(element->encoding.size(), c.encodingSize);
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(BerReaderTest, MalformedDataStopsTheReader)
{
    for (const char *bytes : {"3005020105",       // longer than the data
                              "3080020105",       // no end-of-contents
                              "0480aa0000",       // indefinite primitive
                              "1f8101",           // high tag number
                              "048501000000000a", // five length octets
                              "30",               // header cut off
                              "3080308030803080"}) {
        SCOPED_TRACE(bytes);
        const QByteArray data = hex(bytes);
        BerReader reader(data);
        EXPECT_FALSE(reader.next().has_value());
        // After a failure the reader counts as finished, so a loop over its elements ends instead
        // of trying the same bytes again.
        EXPECT_TRUE(reader.atEnd());
    }
    QByteArray deep;
    for (int i = 0; i < 100; ++i)
        deep += hex("3080");
    // The 200 zero bytes are 100 end markers, one for each open level, so the data is closed
    // properly and only the depth of the nesting remains as a reason to refuse it.
    const QByteArray unterminated = deep + QByteArray(200, 0);
    BerReader tooDeep(unterminated);
    EXPECT_FALSE(tooDeep.next().has_value());
}

TEST(BerReaderTest, NextIfConsumesOnlyAMatchingTag)
{
    const QByteArray data = hex("020101 0401aa");
    BerReader reader(data);
    // The first element is an integer, so this must return nothing and leave the position alone;
    // otherwise the next call would miss it.
    EXPECT_FALSE(reader.nextIf(ber::kOctetString).has_value());
    EXPECT_EQ(reader.nextIf(ber::kInteger)->contents.toByteArray(), hex("01"));
    EXPECT_EQ(reader.nextIf(ber::kOctetString)->contents.toByteArray(), hex("aa"));
    EXPECT_TRUE(reader.atEnd());
}

// Re-encodes the outer levels with indefinite lengths, as signing tools that stream do.
QByteArray toIndefinite(const BerElement &element, int levels)
{
    // Bit 0x20 marks a constructed element. Only those may have an indefinite length, so primitive
    // ones are copied whole, as is everything below the requested depth. With one level, 30 03 02
    // 01 05 becomes 30 80 02 01 05 00 00.
    if (levels == 0 || !(element.tag & 0x20))
        return element.encoding.toByteArray();
    QByteArray out;
    out.append(static_cast<char>(element.tag));
    out.append(static_cast<char>(0x80));
    BerReader children(element.contents);
    while (const auto child = children.next())
        out += toIndefinite(*child, levels - 1);
    return out + QByteArray(2, '\0');
}

TEST(BerReaderTest, SignerOfAnIndefiniteLengthSignatureIsFound)
{
    test::TempDir dir;
    const QString cms = dir.file(QStringLiteral("cms.der"));
    test::signFixture(dir, QStringLiteral("tool"), QStringLiteral("arm64"),
                      test::developerIdArguments() +
                          QStringList{QStringLiteral("--cms-output"), cms});
    const QByteArray der = *test::readFile(cms);
    BerReader reader(der);
    const auto top = reader.next();
    ASSERT_TRUE(top.has_value());
    const QByteArray ber = toIndefinite(*top, 4);
    // Guards against a re-encoding that changed nothing, which would make the comparison below
    // compare a signature with itself.
    ASSERT_NE(ber, der);
    const auto signer = readCmsSigner(ber);
    ASSERT_TRUE(signer.ok()) << signer.error().message.toStdString();
    EXPECT_EQ(signer->subjectSummary, readCmsSigner(der)->subjectSummary);
    EXPECT_EQ(signer->subjectSummary,
              QStringLiteral("Developer ID Application: Example Corp (TEAMID1234)"));
    // The last two bytes are the end marker of the outermost element; without them it is not
    // closed and the signature has to be refused.
    EXPECT_FALSE(readCmsSigner(ber.left(ber.size() - 2)).ok());
}

TEST(BerReaderTest, SubjectTextsOutsideAsciiAreRead)
{
    test::TempDir dir;
    const QString cms = dir.file(QStringLiteral("cms.der"));
    const QString name = QStringLiteral("Developer ID Application: Jürgen Weiß (TEAMID1234)");
    test::signFixture(dir, QStringLiteral("tool"), QStringLiteral("arm64"),
                      {QStringLiteral("--identifier"), QStringLiteral("tool"),
                       QStringLiteral("--team"), QStringLiteral("TEAMID1234"),
                       QStringLiteral("--common-name"), name, QStringLiteral("--cms-output"), cms});
    EXPECT_EQ(readCmsSigner(*test::readFile(cms))->subjectSummary, name);
}

} // namespace
} // namespace archvane
