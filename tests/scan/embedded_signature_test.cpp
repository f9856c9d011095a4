/*
 * Tests the reading of code signatures, first as bare bytes through parseSignatureSuperBlob and
 * then inside Mach-O files through readEmbeddedSignature. Small builders nest the structures:
 * codeDirectory and wrapper make blobs, superBlob indexes them, and withSignature puts the result
 * into a copy of a fixture. The tests for malformed input start from bytes shown to parse and
 * change one thing at a time. Signature fields are big-endian, while the load commands patched
 * here are little-endian, so the two need different writers.
 */
#include "scan/embedded_signature.h"

#include "support/temp_dir.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace archvane {
namespace {

using test::TempDir;

// A file that cannot be opened and a file without a readable signature both give an empty result,
// so callers cannot tell them apart.
std::optional<EmbeddedSignature> signatureOf(const QString &path)
{
    const auto file = ReadOnlyFile::open(path);
    return file ? readEmbeddedSignature(*file) : std::nullopt;
}

// Overwrites four bytes in place and does not grow the array, so at + 4 must not exceed its size.
void putBE(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToBigEndian<quint32>(value, bytes.data() + at);
}

QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    putBE(bytes, 0, value);
    return bytes;
}

// A code directory of the given version: fixed fields, then identifier and team texts.
QByteArray codeDirectory(quint32 version, quint32 flags, const QByteArray &identifier,
                         const QByteArray &team = {})
{
    // Version 0x20100 adds a four-byte field at 44 and 0x20200 adds the team offset at 48. Later
    // versions get no further fields here.
    const quint32 fixed = version >= 0x20200 ? 52 : (version >= 0x20100 ? 48 : 44);
    QByteArray blob(fixed, '\0');
    putBE(blob, 0, 0xFADE0C02);
    putBE(blob, 8, version);
    putBE(blob, 12, flags);
    // The identifier offset counts from the start of the blob, and the text follows the fixed
    // fields directly.
    putBE(blob, 20, fixed);
    blob += identifier + '\0';
    if (!team.isEmpty()) {
        // Offset 48 holds the team field only from version 0x20200 on. With an older version this
        // would overwrite the identifier, so a team must not be passed for one.
        putBE(blob, 48, quint32(blob.size()));
        blob += team + '\0';
    }
    // Written last, because the length covers the texts. With "com.example.editor" and
    // "TEAMID1234" it is 52 + 19 + 11 = 82.
    putBE(blob, 4, quint32(blob.size()));
    return blob;
}

// The stored length includes the eight header bytes, so the payload "cms" gives 11 and an empty
// one gives 8.
QByteArray wrapper(const QByteArray &payload)
{
    return be32(0xFADE0B01) + be32(quint32(8 + payload.size())) + payload;
}

QByteArray emptyRequirements() { return be32(0xFADE0C01) + be32(12) + be32(0); }

struct Slot {
    quint32 type;
    QByteArray blob;
};

QByteArray superBlob(const QList<Slot> &slots)
{
    QByteArray index;
    QByteArray body;
    // Blobs start after the 12-byte header and 8 bytes of index per slot, and offsets count from
    // the start of the super blob. With three slots the first blob is at 36; if it is 82 bytes
    // long, the second is at 118.
    const quint32 start = 12 + 8 * quint32(slots.size());
    for (const Slot &slot : slots) {
        index += be32(slot.type) + be32(start + quint32(body.size()));
        body += slot.blob;
    }
    return be32(0xFADE0CC0) + be32(start + quint32(body.size())) + be32(quint32(slots.size())) +
           index + body;
}

TEST(SignatureSuperBlobTest, ReadsIdentifierTeamAndCms)
{
    const QByteArray cms("not-looked-at-here");
    // Slot type 0 is the code directory, 2 the requirements and 0x10000 the CMS signature.
    const auto signature = parseSignatureSuperBlob(
        superBlob({{0, codeDirectory(0x20400, 0, "com.example.editor", "TEAMID1234")},
                   {2, emptyRequirements()},
                   {0x10000, wrapper(cms)}}));
    ASSERT_TRUE(signature.has_value());
    EXPECT_EQ(signature->identifier, QStringLiteral("com.example.editor"));
    EXPECT_EQ(signature->teamIdentifier, QStringLiteral("TEAMID1234"));
    EXPECT_EQ(signature->cms, cms);
    EXPECT_FALSE(signature->isAdHoc());
}

TEST(SignatureSuperBlobTest, ShapesWithoutTeamOrCms)
{
    // Before version 0x20200 the team field does not exist: bytes at its place are not read.
    QByteArray oldDirectory = codeDirectory(0x20100, 0x2, "tool");
    // Makes the blob long enough to hold a team field: 48 + 5 + 8 = 61 bytes. A reader that
    // ignored the version would take the identifier's letters at 48 for an offset.
    oldDirectory.append(QByteArray(8, '\x7f'));
    putBE(oldDirectory, 4, quint32(oldDirectory.size()));
    const auto old = parseSignatureSuperBlob(
        superBlob({{0, oldDirectory}, {2, emptyRequirements()}, {0x10000, wrapper({})}}));
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->identifier, QStringLiteral("tool"));
    EXPECT_FALSE(old->teamIdentifier.has_value());
    EXPECT_TRUE(old->cms.isEmpty()); // an empty wrapper means no CMS
    EXPECT_TRUE(old->isAdHoc());

    const auto teamless =
        parseSignatureSuperBlob(superBlob({{0, codeDirectory(0x20400, 0x20002, "a")}}));
    ASSERT_TRUE(teamless.has_value());
    EXPECT_FALSE(teamless->teamIdentifier.has_value()); // team offset 0 means none
}

TEST(SignatureSuperBlobTest, MalformedGivesNothing)
{
    const QByteArray good =
        superBlob({{0, codeDirectory(0x20400, 0, "com.example.editor", "TEAMID1234")},
                   {2, emptyRequirements()},
                   {0x10000, wrapper("cms")}});
    // Shows that the undamaged bytes parse, so a refusal below comes from the damage.
    ASSERT_TRUE(parseSignatureSuperBlob(good).has_value());
    const qsizetype cd = 12 + 3 * 8; // the code directory follows the index
    // The sound blob is 141 bytes long: index to 36, code directory to 118, requirements to 130,
    // wrapper to the end. Slot types are at 12, 20 and 28, and their offsets at 16, 24 and 32. The
    // count 0x20000000 times 8 is 2^32, which becomes 0 in 32 bits, so a bounds check in that
    // width would let it through. Shrinking the code directory to 55 bytes leaves only "com" of
    // the identifier, with no NUL.
    const struct {
        const char *name;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"empty", [](QByteArray &b) { b.clear(); }},
        {"wrong magic", [](QByteArray &b) { putBE(b, 0, 0xFADE0CC1); }},
        {"truncated", [](QByteArray &b) { b.chop(5); }},
        {"length past the end", [](QByteArray &b) { putBE(b, 4, quint32(b.size() + 1)); }},
        {"length below header", [](QByteArray &b) { putBE(b, 4, 4); }},
        {"count past the end", [](QByteArray &b) { putBE(b, 8, 0x20000000); }},
        {"offset back to the start", [](QByteArray &b) { putBE(b, 16, 0); }},
        {"offset into the index", [](QByteArray &b) { putBE(b, 16, 12); }},
        {"offset past the end", [](QByteArray &b) { putBE(b, 24, quint32(b.size())); }},
        {"blob length past the end", [cd](QByteArray &b) { putBE(b, cd + 4, quint32(b.size())); }},
        {"blob length below header", [cd](QByteArray &b) { putBE(b, cd + 4, 4); }},
        {"overlapping blobs", [](QByteArray &b) { putBE(b, 24, quint32(12 + 3 * 8 + 8)); }},
        {"two slots on one blob", [](QByteArray &b) { putBE(b, 32, 12 + 3 * 8); }},
        {"no code directory", [](QByteArray &b) { putBE(b, 12, 5); }},
        {"code directory magic", [cd](QByteArray &b) { putBE(b, cd, 0xFADE0C03); }},
        {"identifier past the blob", [cd](QByteArray &b) { putBE(b, cd + 20, 0x7fffffff); }},
        {"identifier inside the fixed fields", [cd](QByteArray &b) { putBE(b, cd + 20, 4); }},
        {"identifier without NUL",
         [cd](QByteArray &b) {
             // Shrink the code directory so it ends before the identifier's NUL.
             putBE(b, cd + 4, 52 + 3);
         }},
        {"team past the blob", [cd](QByteArray &b) { putBE(b, cd + 48, 0xffff); }},
        {"wrapper magic", [](QByteArray &b) { putBE(b, b.size() - 11, 0xFADE0C01); }},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case, so damage does not add up.
        QByteArray bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(parseSignatureSuperBlob(bytes).has_value()) << c.name;
    }
}

// The linker-signed arm64 fixture with its signature replaced by the given bytes.
QString withSignature(const TempDir &dir, const QByteArray &signature,
                      const std::function<void(QByteArray &, qsizetype)> &patchCommand = {})
{
    // EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value.
    QFile fixture(test::fixturePath(QStringLiteral("arm64")));
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray bytes = fixture.readAll();
    // Find LC_CODE_SIGNATURE among the load commands.
    const quint32 commands = qFromLittleEndian<quint32>(bytes.constData() + 16);
    // The load commands follow the 32-byte header of a 64-bit Mach-O file. Each starts with its
    // type and its size, and the size leads to the next one.
    qsizetype at = 32;
    for (quint32 i = 0; i < commands; ++i) {
        if (qFromLittleEndian<quint32>(bytes.constData() + at) == 0x1D)
            break;
        at += qFromLittleEndian<quint32>(bytes.constData() + at + 4);
    }
    const quint32 dataOffset = qFromLittleEndian<quint32>(bytes.constData() + at + 8);
    // Cuts the old signature off where its data begins, so the new one starts at the offset the
    // command already names. Only the size at +12 then needs changing.
    bytes.truncate(dataOffset);
    bytes += signature;
    qToLittleEndian<quint32>(quint32(signature.size()), bytes.data() + at + 12);
    // Runs after the size is written, so a patch can replace it. It gets the whole file and the
    // position of the signature command.
    if (patchCommand)
        patchCommand(bytes, at);
    // The name is the same on each call, so use the returned path before calling again with the
    // same folder.
    return dir.write(QStringLiteral("signed"), bytes);
}

TEST(EmbeddedSignatureFileTest, ReadsToolchainSignatures)
{
    const auto arm64 = signatureOf(test::fixturePath(QStringLiteral("arm64")));
    ASSERT_TRUE(arm64.has_value());
    EXPECT_EQ(arm64->identifier, QStringLiteral("arm64"));
    EXPECT_EQ(arm64->flags, 0x20002u); // linker-signed ad hoc
    EXPECT_TRUE(arm64->cms.isEmpty());
    // The linker leaves x86_64 output unsigned.
    EXPECT_FALSE(signatureOf(test::fixturePath(QStringLiteral("x86_64"))).has_value());
    EXPECT_FALSE(signatureOf(test::fixturePath(QStringLiteral("arm64.o"))).has_value());
    // The arm64 slice is read, not the first (unsigned x86_64) one.
    const auto universal = signatureOf(test::fixturePath(QStringLiteral("universal-x86_64-arm64")));
    ASSERT_TRUE(universal.has_value());
    EXPECT_EQ(universal->identifier, QStringLiteral("arm64"));
}

TEST(EmbeddedSignatureFileTest, SignatureRegionsAbove64MiBAreNotRead)
{
    TempDir dir;
    const QByteArray good = superBlob({{0, codeDirectory(0x20400, 0, "x", "T")}});
    // A sound super blob at the start of a region padded (sparsely) to the given size.
    const auto padded = [&](qint64 regionSize) {
        // Only the size in the command changes here; the file itself is grown below.
        const QString path = withSignature(dir, good, [&](QByteArray &b, qsizetype at) {
            qToLittleEndian<quint32>(quint32(regionSize), b.data() + at + 12);
        });
        QFile file(path);
        const qint64 dataOffset = file.size() - good.size();
        // The file must really reach the end of the region. Otherwise the larger case would be
        // refused for running past the file and would say nothing about the limit.
        EXPECT_TRUE(file.resize(dataOffset + regionSize));
        return path;
    };
    // The limit itself is allowed and one byte more is not.
    EXPECT_TRUE(signatureOf(padded(kMaxSignatureSize)).has_value());
    EXPECT_FALSE(signatureOf(padded(kMaxSignatureSize + 1)).has_value());
}

TEST(EmbeddedSignatureFileTest, MalformedFilesGiveNothing)
{
    TempDir dir;
    const QByteArray good = superBlob({{0, codeDirectory(0x20400, 0, "x", "T")}});
    ASSERT_TRUE(signatureOf(withSignature(dir, good)).has_value());

    // The signature is 76 bytes long and sits at the end of the file, so a data offset equal to
    // the file size leaves no room for it. Positions 16 and 20 hold the count and total size of
    // the load commands, and 32 + 4 is the size field of the first command.
    const struct {
        const char *name;
        std::function<void(QByteArray &, qsizetype)> patch;
    } cases[] = {
        {"data offset past the end",
         [](QByteArray &b, qsizetype at) {
             qToLittleEndian<quint32>(quint32(b.size()), b.data() + at + 8);
         }},
        {"data size past the end",
         [](QByteArray &b, qsizetype at) {
             qToLittleEndian<quint32>(quint32(b.size()), b.data() + at + 12);
         }},
        {"file cut inside the signature", [](QByteArray &b, qsizetype) { b.chop(4); }},
        {"command size below 8",
         [](QByteArray &b, qsizetype) { qToLittleEndian<quint32>(4, b.data() + 32 + 4); }},
        {"command size past the commands",
         [](QByteArray &b, qsizetype) { qToLittleEndian<quint32>(0x100000, b.data() + 32 + 4); }},
        {"commands past the file",
         [](QByteArray &b, qsizetype) {
             qToLittleEndian<quint32>(quint32(b.size()), b.data() + 20);
         }},
        {"more commands than fit",
         [](QByteArray &b, qsizetype) { qToLittleEndian<quint32>(0xFFFFFFFF, b.data() + 16); }},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(signatureOf(withSignature(dir, good, c.patch)).has_value()) << c.name;
    }

    // A universal header of 28 bytes with one arm64 slice said to start at 0x1000, or 4096, far
    // past the end of the file.
    const QByteArray fatHeader = be32(0xCAFEBABE) + be32(1) + be32(0x0100000C) + be32(0) +
                                 be32(0x1000) + be32(0x7fffffff) + be32(14);
    EXPECT_FALSE(signatureOf(dir.write(QStringLiteral("fat"), fatHeader)).has_value());
    EXPECT_FALSE(signatureOf(dir.write(QStringLiteral("text"), "#!/bin/sh\n")).has_value());
    EXPECT_FALSE(signatureOf(dir.file(QStringLiteral("missing"))).has_value());
}

} // namespace
} // namespace archvane
