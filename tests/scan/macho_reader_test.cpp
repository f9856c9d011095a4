/*
 * Checks the Mach-O reader from two sides: real fixture files, whose architectures must match what
 * llvm-lipo prints, and small byte strings built here field by field. The byte builders write
 * counts, sizes and offsets as told rather than deriving them, so a case can state a false one.
 * Each case goes to a temporary folder, is opened through ReadOnlyFile and is then handed to the
 * reader, whose result is compared with the table row. Expected error messages are matched word
 * for word, so rewording one in the reader means changing it here too. The last tests give the
 * reader paths that are not regular files or cannot be read.
 */
#include "scan/macho_reader.h"

#include "platform/read_only_file.h"
#include "support/startup_language.h"
#include "support/temp_dir.h"
#include "support/test_application.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace archvane {
namespace {

using test::TempDir;

// The reader works on open files; these open one the way the scan does (regular files only).
ArchitectureReport analyzePath(const QString &path)
{
    // A path that cannot be opened yields notMachO(), so callers compare one kind of value whether
    // the open or the parsing turned the file down.
    const auto file = ReadOnlyFile::open(path);
    return file ? analyzeExecutable(*file) : ArchitectureReport::notMachO();
}

bool hasMachOMagicAt(const QString &path)
{
    // False covers both a refused open and a file that starts with something else.
    const auto file = ReadOnlyFile::open(path);
    return file && hasMachOMagic(*file);
}

QString archNames(const QList<CPUArch> &architectures)
{
    // Joining the names makes the comparison sensitive to order, and a failed expectation prints
    // readable names instead of enum values.
    QStringList names;
    for (CPUArch arch : architectures)
        names.append(serializedName(arch));
    return names.join(QLatin1Char(' '));
}

// What llvm-lipo says of a file, in our names, duplicates removed.
QList<CPUArch> lipoArchitectures(const QString &path)
{
    QProcess lipo;
    // The arguments go as a list, with no shell between, so a path with spaces arrives whole.
    lipo.start(QStringLiteral(ARCHVANE_LLVM_LIPO), {QStringLiteral("-archs"), path});
    // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning a list cannot do. After a failure the function goes on with whatever output there
    // is.
    EXPECT_TRUE(lipo.waitForFinished(30000)) << path.toStdString();
    EXPECT_EQ(lipo.exitCode(), 0) << lipo.readAllStandardError().toStdString();
    QList<CPUArch> architectures;
    // simplified() drops the trailing newline, and SkipEmptyParts turns blank output into an empty
    // list instead of one empty word.
    const QStringList words = QString::fromUtf8(lipo.readAllStandardOutput())
                                  .simplified()
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Taken by value because lipo's finer names are rewritten to the coarser ones the reader
    // reports: x86_64h becomes x86_64 and armv7 becomes arm. The prefix is "armv", not "arm", so
    // that arm64 and arm64e keep their own names.
    for (QString word : words) {
        if (word == QLatin1String("x86_64h"))
            word = QStringLiteral("x86_64");
        else if (word.startsWith(QLatin1String("armv")))
            word = QStringLiteral("arm");
        const auto arch = cpuArchFromSerialized(word);
        EXPECT_TRUE(arch.has_value()) << "unmapped lipo name " << word.toStdString();
        // The first occurrence keeps its place: "x86_64 x86_64h" gives a single x86_64. An
        // unmapped name has already failed the expectation above and is left out.
        if (arch && !architectures.contains(*arch))
            architectures.append(*arch);
    }
    return architectures;
}

TEST(MachOReaderTest, AgreesWithLipoOnEveryGeneratedFixture)
{
    test::testApplication();
    const QDir folder(QStringLiteral(ARCHVANE_FIXTURE_DIR));
    // The loop below runs over whatever the folder holds, so a new fixture is compared without a
    // change here. It would also pass with nothing checked on an empty folder, which is why some
    // names are required first.
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    // The fixtures this suite relies on are really there.
    for (const char *expected : {"arm64", "x86_64", "arm64e", "i386", "armv7",
                                 "universal-x86_64-arm64", "universal-x86_64-x86_64h"})
        EXPECT_TRUE(names.contains(QLatin1String(expected))) << expected;

    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.filePath(name);
        const ArchitectureReport report = analyzePath(path);
        EXPECT_TRUE(hasMachOMagicAt(path));
        EXPECT_TRUE(report.isMachO);
        // Order counts as well: the reader must list architectures as lipo does, each at its first
        // appearance.
        EXPECT_EQ(archNames(report.architectures), archNames(lipoArchitectures(path)));
    }
}

TEST(MachOReaderTest, GeneratedFixturesGiveTheirStatusAndSummary)
{
    struct Case {
        const char *fixture;
        const char *summary;
        CompatibilityStatus status;
    };
    // The status follows the best slice: arm64 or arm64e anywhere makes the file native, x86_64
    // without them needs Rosetta, and a file with neither is incompatible. The last row shows that
    // two subtypes of one architecture appear once in the summary.
    const Case cases[] = {
        {"arm64", "arm64", CompatibilityStatus::native},
        {"arm64e", "arm64e", CompatibilityStatus::native},
        {"x86_64", "x86_64", CompatibilityStatus::needsRosetta},
        {"universal-x86_64-arm64", "x86_64 + arm64", CompatibilityStatus::native},
        {"universal-x86_64-i386", "x86_64 + i386", CompatibilityStatus::needsRosetta},
        {"universal-i386-armv7", "i386 + arm", CompatibilityStatus::incompatible},
        {"universal-x86_64-x86_64h", "x86_64", CompatibilityStatus::needsRosetta},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        const ArchitectureReport report = analyzePath(test::fixturePath(QLatin1String(c.fixture)));
        EXPECT_EQ(report.summaryText(), QLatin1String(c.summary));
        EXPECT_EQ(report.status(), c.status);
    }
}

// Byte helpers for the hand-made headers.
QByteArray be32(quint32 value)
{
    // The conversion writes four bytes through the pointer, so the array needs its full size
    // first. be32(0xCAFEBABE) gives CA FE BA BE whatever the host's byte order.
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray le32(quint32 value)
{
    // The mirror of be32: le32(0xFEEDFACF) gives CF FA ED FE, the order in which a little-endian
    // Mach-O file stores its magic.
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A 64-bit CPU type is the 32-bit number plus 0x01000000: i386 is 7 and x86_64 is 0x01000007. In
// the same way the cases below use 12 for arm beside kArm64, and 0x01000012 for ppc64 beside
// kPowerPC.
constexpr quint32 kX86_64 = 0x01000007;
constexpr quint32 kArm64 = 0x0100000C;
constexpr quint32 kI386 = 7;
constexpr quint32 kPowerPC = 18;

// The subtype matters for arm64: the cases expect 0 and 1 to read as arm64, but 0x80000002 as
// arm64e.
struct Slice {
    quint32 cpuType;
    quint32 subtype;
};

// A universal header: magic, entry count, then one table entry per slice (20 or 32 bytes),
// each slice the file's first byte, so that it lies inside the file; at is where one slice,
// the entry at outsideIndex, begins instead.
QByteArray universal(quint32 magic, quint32 count, const QList<Slice> &slices,
                     qsizetype outsideIndex = -1, quint64 at = 0)
{
    // The magic alone picks the entry layout. count is written as given and need not equal
    // slices.size(), which is how cases claim entries that the file does not hold. A one-byte
    // slice has no room for a mach_header, so cases that expect architectures also require them to
    // come from the table alone.
    const bool wide = magic == 0xCAFEBABF;
    QByteArray bytes = be32(magic) + be32(count);
    for (qsizetype i = 0; i < slices.size(); ++i) {
        // The default outsideIndex of -1 matches no index, so every slice then starts at 0.
        const quint64 offset = i == outsideIndex ? at : 0;
        bytes += be32(slices[i].cpuType) + be32(slices[i].subtype);
        // The wide entry has 64-bit offset and size fields, written high half first; be32(0) +
        // be32(1) is a size of 1. With the padding below, an entry comes to 4+4+8+8+8 = 32 bytes,
        // or 4+4+4+4+4 = 20 in the narrow form.
        if (wide)
            bytes += be32(quint32(offset >> 32)) + be32(quint32(offset)) + be32(0) + be32(1);
        else
            bytes += be32(quint32(offset)) + be32(1);
        bytes += QByteArray(wide ? 8 : 4, '\0'); // alignment (and reserved)
    }
    return bytes;
}

QByteArray thinLittle(quint32 magic, quint32 cpuType, quint32 subtype)
{
    // 28 bytes in all, the length of the 32-bit mach_header and 4 short of the 64-bit one. The
    // 0xFEEDFACF cases built this way therefore expect the architecture to be read without the
    // complete 64-bit header.
    return le32(magic) + le32(cpuType) + le32(subtype) + QByteArray(16, '\0');
}

QByteArray thinBig(quint32 magic, quint32 cpuType, quint32 subtype)
{
    // Same layout as thinLittle, with the magic and both CPU fields in big-endian order; the
    // reader has to tell the byte order from the magic.
    return be32(magic) + be32(cpuType) + be32(subtype) + QByteArray(16, '\0');
}

QList<Slice> repeated(Slice slice, int count) { return QList<Slice>(count, slice); }

// One row of HandMadeHeaders. magic and isMachO are separate because the first four bytes can be
// right while the rest is refused, as with a Java class file. A row may also have isMachO true
// together with a reason: a table cut short still counts for the entries read before the cut.
struct ByteCase {
    const char *name;
    QByteArray bytes;
    bool magic;
    QList<CPUArch> architectures;
    bool isMachO;
    CompatibilityStatus status;
    // Why the reader refused the file, or where a universal table broke off.
    const char *reason = nullptr;
};

TEST(MachOReaderTest, HandMadeHeaders)
{
    // The reasons in the rows are English text compared word for word, so this object stays alive
    // for the whole test.
    const test::StartupLanguage english(QStringLiteral("en"));
    using A = CPUArch;
    using S = CompatibilityStatus;
    QList<Slice> sixtyThree = repeated({kX86_64, 3}, 62);
    sixtyThree.append({kArm64, 0}); // only found when all 63 entries are read
    // 41 + 1 = 42 entries, the largest count accepted with the 0xCAFEBABE magic. arm64 comes last,
    // so a reader that stopped early would miss it.
    QList<Slice> fortyTwo = repeated({kX86_64, 3}, 41);
    fortyTwo.append({kArm64, 0});
    // 58 bytes: the 8-byte header, two whole entries of 20 and half of the third. x86_64 and arm64
    // are still reported, and i386 is not.
    QByteArray cutInThird =
        universal(0xCAFEBABE, 3, {{kX86_64, 3}, {kArm64, 0}, {kI386, 3}}).left(8 + 2 * 20 + 10);

    // The accepted count depends on the magic. Java class files also start with CA FE BA BE, and
    // the next four bytes, their minor and major version, read as a count: version 52 looks like
    // 52 slices. So 0xCAFEBABE takes 1 to 42, and 43 up to 0xFFFFFFFF gets the Java message, while
    // 0xCAFEBABF takes 63 and refuses 64 by range. The 64-bit table cut at 8 + 32 + 31 = 71 bytes
    // lacks one byte of its second entry, so only x86_64 remains.
    const ByteCase cases[] = {
        {"thin arm64 subtype 0",
         thinLittle(0xFEEDFACF, kArm64, 0),
         true,
         {A::arm64},
         true,
         S::native},
        {"thin arm64 subtype 1",
         thinLittle(0xFEEDFACF, kArm64, 1),
         true,
         {A::arm64},
         true,
         S::native},
        {"thin arm64e with ABI flag",
         thinLittle(0xFEEDFACF, kArm64, 0x80000002),
         true,
         {A::arm64e},
         true,
         S::native},
        {"thin 32-bit little-endian i386",
         thinLittle(0xFEEDFACE, kI386, 3),
         true,
         {A::i386},
         true,
         S::incompatible},
        {"big-endian ppc", thinBig(0xFEEDFACE, kPowerPC, 0), true, {A::ppc}, true, S::incompatible},
        {"big-endian ppc64",
         thinBig(0xFEEDFACF, 0x01000012, 0),
         true,
         {A::ppc64},
         true,
         S::incompatible},
        {"thin arm only", thinLittle(0xFEEDFACE, 12, 9), true, {A::arm}, true, S::incompatible},
        {"unknown CPU type",
         thinLittle(0xFEEDFACF, 0x4242, 0),
         true,
         {A::unknown},
         true,
         S::incompatible},
        {"thin header cut at 8 bytes",
         le32(0xFEEDFACF) + le32(kArm64),
         true,
         {},
         false,
         S::unknown,
         "mach_header extends past end of file"},
        {"universal x86_64 + arm64",
         universal(0xCAFEBABE, 2, {{kX86_64, 3}, {kArm64, 0}}),
         true,
         {A::x86_64, A::arm64},
         true,
         S::native},
        {"universal 64-bit table",
         universal(0xCAFEBABF, 2, {{kX86_64, 3}, {kArm64, 0}}),
         true,
         {A::x86_64, A::arm64},
         true,
         S::native},
        {"universal arm64e with ABI flag",
         universal(0xCAFEBABE, 1, {{kArm64, 0x80000002}}),
         true,
         {A::arm64e},
         true,
         S::native},
        {"universal x86_64 + i386",
         universal(0xCAFEBABE, 2, {{kX86_64, 3}, {kI386, 3}}),
         true,
         {A::x86_64, A::i386},
         true,
         S::needsRosetta},
        {"universal i386 + ppc",
         universal(0xCAFEBABE, 2, {{kI386, 3}, {kPowerPC, 0}}),
         true,
         {A::i386, A::ppc},
         true,
         S::incompatible},
        {"duplicate entries",
         universal(0xCAFEBABE, 3, {{kX86_64, 3}, {kArm64, 0}, {kX86_64, 8}}),
         true,
         {A::x86_64, A::arm64},
         true,
         S::native},
        {"entry count 0",
         universal(0xCAFEBABE, 0, {}),
         true,
         {},
         false,
         S::unknown,
         "fat_header nfat_arch 0 is not between 1 and 63"},
        {"entry count 42",
         universal(0xCAFEBABE, 42, fortyTwo),
         true,
         {A::x86_64, A::arm64},
         true,
         S::native},
        // A Java class file: CA FE BA BE, minor version 0, major version 52 (Java 8).
        {"Java class file",
         be32(0xCAFEBABE) + be32(52) + QByteArray::fromHex("000f0a000200030700040c"),
         true,
         {},
         false,
         S::unknown,
         "fat_header nfat_arch 52 is a Java class file version, not a slice count (universal "
         "tables list fewer than 43)"},
        {"entry count 43",
         universal(0xCAFEBABE, 43, repeated({kArm64, 0}, 43)),
         true,
         {},
         false,
         S::unknown,
         "fat_header nfat_arch 43 is a Java class file version, not a slice count (universal "
         "tables list fewer than 43)"},
        {"64-bit entry count 63",
         universal(0xCAFEBABF, 63, sixtyThree),
         true,
         {A::x86_64, A::arm64},
         true,
         S::native},
        {"64-bit entry count 64",
         universal(0xCAFEBABF, 64, repeated({kArm64, 0}, 64)),
         true,
         {},
         false,
         S::unknown,
         "fat_header nfat_arch 64 is not between 1 and 63"},
        // The arm64 entry points past the end: no arm64 code, and the file is malformed.
        {"arm64 entry past the end of the file",
         universal(0xCAFEBABE, 2, {{kX86_64, 3}, {kArm64, 0}}, 1, 0x4000),
         true,
         {},
         false,
         S::unknown,
         "fat_arch[1] offset 0x4000 size 0x1 extends past end of file"},
        {"64-bit entry past 2^63",
         universal(0xCAFEBABF, 1, {{kArm64, 0}}, 0, 0x8000000000000000),
         true,
         {},
         false,
         S::unknown,
         "fat_arch_64[0] offset 0x8000000000000000 size 0x1 extends past end of file"},
        {"entry count huge",
         universal(0xCAFEBABE, 0xFFFFFFFF, {{kArm64, 0}}),
         true,
         {},
         false,
         S::unknown,
         "fat_header nfat_arch 4294967295 is a Java class file version, not a slice count "
         "(universal tables list fewer than 43)"},
        {"table cut in third entry",
         cutInThird,
         true,
         {A::x86_64, A::arm64},
         true,
         S::native,
         "fat_arch[2] extends past end of file"},
        {"64-bit table cut in second entry",
         universal(0xCAFEBABF, 2, {{kX86_64, 3}, {kArm64, 0}}).left(8 + 32 + 31),
         true,
         {A::x86_64},
         true,
         S::needsRosetta,
         "fat_arch_64[1] extends past end of file"},
        {"count but no entries",
         universal(0xCAFEBABE, 2, {}),
         true,
         {},
         false,
         S::unknown,
         "fat_arch[0] extends past end of file"},
        {"64-bit count but no entries",
         universal(0xCAFEBABF, 1, {}),
         true,
         {},
         false,
         S::unknown,
         "fat_arch_64[0] extends past end of file"},
        {"count cut short",
         be32(0xCAFEBABE) + QByteArray(2, '\0'),
         true,
         {},
         false,
         S::unknown,
         "fat_header nfat_arch extends past end of file"},
        {"byte-swapped universal BE BA FE CA",
         le32(0xCAFEBABE) + be32(2) + QByteArray(40, '\0'),
         true,
         {},
         false,
         S::unknown,
         "magic 0xbebafeca is a universal magic in the wrong byte order (universal headers are "
         "big-endian)"},
        {"byte-swapped universal BF BA FE CA",
         le32(0xCAFEBABF) + be32(2) + QByteArray(64, '\0'),
         true,
         {},
         false,
         S::unknown,
         "magic 0xbfbafeca is a universal magic in the wrong byte order (universal headers are "
         "big-endian)"},
        {"3 bytes",
         QByteArray::fromHex("CAFEBA"),
         false,
         {},
         false,
         S::unknown,
         "magic extends past end of file"},
        {"empty", QByteArray(), false, {}, false, S::unknown, "magic extends past end of file"},
        {"shell script",
         QByteArray("#!/bin/sh\necho hello\n"),
         false,
         {},
         false,
         S::unknown,
         "magic 0x23212f62 is no Mach-O or universal magic"},
        {"text that is no magic",
         QByteArray(64, 'A'),
         false,
         {},
         false,
         S::unknown,
         "magic 0x41414141 is no Mach-O or universal magic"},
    };
    TempDir dir;
    for (const ByteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the file name, so it must be unique in the table and contain no
        // slash.
        const QString path = dir.write(QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(hasMachOMagicAt(path), c.magic);
        const ArchitectureReport report = analyzePath(path);
        EXPECT_EQ(archNames(report.architectures), archNames(c.architectures));
        EXPECT_EQ(report.isMachO, c.isMachO);
        EXPECT_EQ(report.status(), c.status);

        // The report is not asked for a message here, so the file is opened again and passed to
        // the lower-level functions. The ASSERT has to come before the dereferences below.
        const auto file = ReadOnlyFile::open(path);
        ASSERT_TRUE(file.has_value());
        // Why the architectures could not be read, or where a table that stands broke off.
        const auto architectures = readArchitectures(*file);
        const auto table = readMachOTable(*file);
        // An error from readArchitectures wins. Otherwise the place where the table broke off is
        // used, if there is one: "table cut in third entry" has readable architectures and still
        // gives "fat_arch[2] extends past end of file". A readMachOTable failure after
        // readArchitectures succeeded counts as no fault.
        const std::optional<Error> fault = !architectures ? std::optional(architectures.error())
                                           : table        ? table->breaksOff
                                                          : std::nullopt;
        EXPECT_EQ(fault.value_or(Error{}).message, QString::fromUtf8(c.reason ? c.reason : ""));
        // Both entry points must agree: readArchitectures succeeds exactly where the report says
        // Mach-O, cut tables included.
        EXPECT_EQ(architectures.ok(), c.isMachO);
    }
}

QByteArray be64(quint64 value)
{
    // Eight bytes to match the width of quint64; used for the offset and size of a 64-bit table
    // entry.
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A thin 64-bit little-endian header (32 bytes) with the given load command fields.
QByteArray thin64(quint32 commandCount, quint32 commandsSize, const QByteArray &commands)
{
    // Eight fields of 4 bytes put the first load command at offset 32. commandCount and
    // commandsSize are independent of commands, so a case can announce more than it supplies.
    return le32(0xFEEDFACF) + le32(kArm64) + le32(0) + le32(2) + le32(commandCount) +
           le32(commandsSize) + le32(0) + le32(0) + commands;
}

QByteArray command(quint32 cmd, quint32 size, const QByteArray &rest = {})
{
    // size is the claimed cmdsize, counted with these 8 leading bytes, and is not checked against
    // rest. That allows claims such as 4 or 0x100.
    return le32(cmd) + le32(size) + rest;
}

QByteArray codeSignatureCommand(quint32 dataOffset, quint32 dataSize)
{
    // 16 is the 8-byte command prefix plus two 4-byte fields. dataOffset counts from the start of
    // the slice, not of the file.
    return command(0x1D, 16, le32(dataOffset) + le32(dataSize));
}

// 64 bytes: header, LC_CODE_SIGNATURE, and 16 bytes of signature at slice offset 48.
QByteArray signedThin()
{
    // The signature is only filler, since the tests check where it lies and not what it says.
    return thin64(1, 16, codeSignatureCommand(48, 16)) + QByteArray(16, 's');
}

QByteArray fatEntry(quint32 cpuType, quint32 offset, quint32 size)
{
    // 20 bytes, with offset and size left to the caller, unlike universal(), whose slices are
    // always one byte long. The last field is the alignment as a power of two, so 4 means 16
    // bytes.
    return be32(cpuType) + be32(0) + be32(offset) + be32(size) + be32(4);
}

// A universal file whose one arm64 slice (at 64) is content.
QByteArray fatAround(const QByteArray &content)
{
    // The header takes 8 + 20 = 28 bytes, so 36 zeros pad it to 64. The size is taken from
    // content, which makes the slice end exactly at the end of the file.
    const QByteArray header =
        be32(0xCAFEBABE) + be32(1) + fatEntry(kArm64, 64, quint32(content.size()));
    return header + QByteArray(64 - header.size(), '\0') + content;
}

TEST(MachOReaderTest, SliceContentsAreReadOnlyFromSoundFiles)
{
    const test::StartupLanguage english(QStringLiteral("en"));
    // fault may come from either step, readMachOSlices or findCodeSignature. With no fault, an
    // empty signature means the file was read successfully and is unsigned.
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *fault; // the message, or nullptr where the signature is found
        std::optional<FileRange> signature = std::nullopt;
    };
    // The layout of signedThin() with every field big-endian: 32 bytes of header, a 16-byte
    // command and the signature at 48. The expected range is therefore the same.
    const QByteArray bigEndianSigned = be32(0xFEEDFACF) + be32(0x01000012) + be32(0) + be32(2) +
                                       be32(1) + be32(16) + be32(0) + be32(0) + be32(0x1D) +
                                       be32(16) + be32(48) + be32(16) + QByteArray(16, 's');
    // Rows are sized so that the fault they name is the one met. In "more commands than fit" the
    // signature range 32 to 48 lies inside the 48-byte file, leaving only the second command at
    // fault. "empty slice" starts at 28, the exact end of the file, so only its size is wrong.
    // "table cut short" also has a first slice past the end, yet the missing entry must be
    // reported. "broken command after the signature" requires all commands to be checked before a
    // signature already found is returned.
    const Case cases[] = {
        {"thin, signed", signedThin(), nullptr, FileRange{48, 16}},
        {"thin, big-endian, signed", bigEndianSigned, nullptr, FileRange{48, 16}},
        {"thin, unsigned", thin64(1, 16, command(0x19, 16, QByteArray(8, '\0'))), nullptr},
        {"universal, offsets relative to the slice", fatAround(signedThin()), nullptr,
         FileRange{64 + 48, 16}},
        // The table and the slices.
        {"slice past the end", be32(0xCAFEBABE) + be32(1) + fatEntry(kArm64, 0x1000, 0x10),
         "fat_arch[0] offset 0x1000 size 0x10 extends past end of file"},
        {"second slice past the end",
         be32(0xCAFEBABE) + be32(2) + fatEntry(kX86_64, 48, 16) +
             fatEntry(kArm64, 0x40, 0x7fffffff) + QByteArray(32, '\0'),
         "fat_arch[1] offset 0x40 size 0x7fffffff extends past end of file"},
        {"empty slice", be32(0xCAFEBABE) + be32(1) + fatEntry(kArm64, 28, 0),
         "fat_arch[0] size is 0"},
        {"64-bit offset past 2^63",
         be32(0xCAFEBABF) + be32(1) + be32(kArm64) + be32(0) + be64(0x8000000000000000) +
             be64(0x10) + be32(4) + be32(0),
         "fat_arch_64[0] offset 0x8000000000000000 size 0x10 extends past end of file"},
        {"table cut short", be32(0xCAFEBABE) + be32(2) + fatEntry(kArm64, 28, 4),
         "fat_arch[1] extends past end of file"},
        // The slice's header and load commands.
        {"header cut short", signedThin().left(16), "mach_header extends past end of slice"},
        {"slice that is no Mach-O file", fatAround("#!/bin/sh\n"),
         "mach_header magic 0x23212f62 is no Mach-O magic"},
        {"sizeofcmds above 16 MiB", thin64(1, 0x1000001, codeSignatureCommand(48, 16)),
         "mach_header sizeofcmds 0x1000001 is more than 16 MiB"},
        {"sizeofcmds past the slice", thin64(1, 0x100, codeSignatureCommand(48, 16)),
         "mach_header sizeofcmds 0x100 extends past end of slice"},
        {"more commands than fit", thin64(2, 16, codeSignatureCommand(32, 16)),
         "load command 1 extends past sizeofcmds"},
        {"cmdsize below 8", thin64(1, 16, command(0x19, 4, QByteArray(8, '\0'))),
         "load command 0 cmdsize 4 is less than 8"},
        {"cmdsize past sizeofcmds", thin64(1, 16, command(0x19, 0x100, QByteArray(8, '\0'))),
         "load command 0 cmdsize 0x100 extends past sizeofcmds"},
        {"short LC_CODE_SIGNATURE", thin64(1, 8, command(0x1D, 8)) + QByteArray(8, '\0'),
         "load command 0 LC_CODE_SIGNATURE cmdsize 8 is less than 16"},
        {"signature past the slice", thin64(1, 16, codeSignatureCommand(0x1000, 16)),
         "load command 0 LC_CODE_SIGNATURE dataoff 0x1000 datasize 0x10 extends past end of slice"},
        {"broken command after the signature",
         thin64(2, 24, codeSignatureCommand(56, 8) + command(0x19, 4, QByteArray(4, '\0'))) +
             QByteArray(8, 's'),
         "load command 1 cmdsize 4 is less than 8"},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = ReadOnlyFile::open(dir.write(QString::fromLatin1(c.name), c.bytes));
        ASSERT_TRUE(file.has_value());
        const auto slices = readMachOSlices(*file);
        if (!slices) {
            // "(none)" stands in when no fault was expected, so an unexpected error fails the
            // comparison and its message is printed.
            EXPECT_EQ(slices.error().message, QString::fromUtf8(c.fault ? c.fault : "(none)"));
            continue;
        }
        // Finding a signature takes three steps in order: read the slices, choose one, then walk
        // its load commands. The result is in file offsets, so the universal case expects 64 + 48
        // = 112 and not 48.
        const auto signature = findCodeSignature(*file, preferredSlice(*slices));
        if (!signature) {
            EXPECT_EQ(signature.error().message, QString::fromUtf8(c.fault ? c.fault : "(none)"));
            continue;
        }
        // Reached only when both steps succeeded, so a row that names a fault must fail here.
        EXPECT_EQ(c.fault, nullptr);
        EXPECT_EQ(*signature, c.signature);
    }
}

// Everything that is not a readable regular file: never blocks, never counts as Mach-O.
TEST(MachOReaderTest, NonRegularAndUnreadablePathsAreNotMachO)
{
    TempDir dir;
    const QString fifo = dir.file(QStringLiteral("fifo"));
    // Nothing ever opens the writing end. A plain blocking open for reading would wait forever, so
    // a mistake in the reader shows up as a hanging test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

    const QString socketPath = dir.file(QStringLiteral("socket"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed first, so that the path copied in below is followed by a terminating NUL.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // Strictly less, to leave room for that NUL. sun_path is a short fixed array, so a long
    // temporary folder path stops the test here instead of overrunning it.
    ASSERT_LT(static_cast<size_t>(socketName.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketName.constData(), static_cast<size_t>(socketName.size()));
    // bind() is what creates the socket file at socketPath; the listener stays open until all
    // paths have been checked.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    // A Mach-O header under a folder: the folder itself is no file.
    const QString folder = dir.mkdir(QStringLiteral("folder"));
    dir.write(QStringLiteral("folder/inner"), thinLittle(0xFEEDFACF, kArm64, 0));

    // The two devices fail in different ways if read: /dev/null ends at once, while /dev/zero
    // never ends, so reading it to the end would not return.
    QStringList paths{fifo,
                      socketPath,
                      folder,
                      QStringLiteral("/dev/null"),
                      QStringLiteral("/dev/zero"),
                      dir.file(QStringLiteral("missing"))};
    // A regular file whose read fails even for root (page 0 is never mapped).
    if (QFile::exists(QStringLiteral("/proc/self/mem")))
        paths.append(QStringLiteral("/proc/self/mem"));
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(hasMachOMagicAt(path));
        // The whole report is compared, not just isMachO, so no architecture or other detail may
        // be left in it.
        EXPECT_EQ(analyzePath(path), ArchitectureReport::notMachO());
    }
    ::close(listener);
}

TEST(MachOReaderTest, UnreadableFileIsNotMachO)
{
    // Permission checks go by the effective user id, so that is the one to test.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read permission";
    TempDir dir;
    const QString path = dir.write(QStringLiteral("locked"), thinLittle(0xFEEDFACF, kArm64, 0));
    // The permissions are removed only after the header is written. The same bytes are accepted as
    // arm64 in HandMadeHeaders, so a refusal here can only come from the missing read permission.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    EXPECT_FALSE(hasMachOMagicAt(path));
    EXPECT_EQ(analyzePath(path), ArchitectureReport::notMachO());
}

} // namespace
} // namespace archvane
