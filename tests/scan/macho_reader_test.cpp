#include "scan/macho_reader.h"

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

QString archNames(const QList<CPUArch> &architectures)
{
    QStringList names;
    for (CPUArch arch : architectures)
        names.append(serializedName(arch));
    return names.join(QLatin1Char(' '));
}

// What llvm-lipo says of a file, in our names, duplicates removed.
QList<CPUArch> lipoArchitectures(const QString &path)
{
    QProcess lipo;
    lipo.start(QStringLiteral(ARCHVANE_LLVM_LIPO), {QStringLiteral("-archs"), path});
    EXPECT_TRUE(lipo.waitForFinished(30000)) << path.toStdString();
    EXPECT_EQ(lipo.exitCode(), 0) << lipo.readAllStandardError().toStdString();
    QList<CPUArch> architectures;
    const QStringList words = QString::fromUtf8(lipo.readAllStandardOutput())
                                  .simplified()
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString word : words) {
        if (word == QLatin1String("x86_64h"))
            word = QStringLiteral("x86_64");
        else if (word.startsWith(QLatin1String("armv")))
            word = QStringLiteral("arm");
        const auto arch = cpuArchFromSerialized(word);
        EXPECT_TRUE(arch.has_value()) << "unmapped lipo name " << word.toStdString();
        if (arch && !architectures.contains(*arch))
            architectures.append(*arch);
    }
    return architectures;
}

TEST(MachOReaderTest, AgreesWithLipoOnEveryGeneratedFixture)
{
    test::testApplication();
    const QDir folder(QStringLiteral(ARCHVANE_FIXTURE_DIR));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    // The fixtures this suite relies on are really there.
    for (const char *expected : {"arm64", "x86_64", "arm64e.o", "i386.o", "armv7.o",
                                 "universal-x86_64-arm64", "universal-x86_64-x86_64h"})
        EXPECT_TRUE(names.contains(QLatin1String(expected))) << expected;

    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.filePath(name);
        const ArchitectureReport report = analyzeExecutable(path);
        EXPECT_TRUE(hasMachOMagic(path));
        EXPECT_TRUE(report.isMachO);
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
    const Case cases[] = {
        {"arm64", "arm64", CompatibilityStatus::native},
        {"arm64e.o", "arm64e", CompatibilityStatus::native},
        {"x86_64", "x86_64", CompatibilityStatus::needsRosetta},
        {"universal-x86_64-arm64", "x86_64 + arm64", CompatibilityStatus::native},
        {"universal-x86_64-i386", "x86_64 + i386", CompatibilityStatus::needsRosetta},
        {"universal-i386-armv7", "i386 + arm", CompatibilityStatus::incompatible},
        {"universal-x86_64-x86_64h", "x86_64", CompatibilityStatus::needsRosetta},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        const ArchitectureReport report =
            analyzeExecutable(test::fixturePath(QLatin1String(c.fixture)));
        EXPECT_EQ(report.summaryText(), QLatin1String(c.summary));
        EXPECT_EQ(report.status(), c.status);
    }
}

// Byte helpers for the hand-made headers.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

constexpr quint32 kX86_64 = 0x01000007;
constexpr quint32 kArm64 = 0x0100000C;
constexpr quint32 kI386 = 7;
constexpr quint32 kPowerPC = 18;

struct Slice {
    quint32 cpuType;
    quint32 subtype;
};

// A universal header: magic, entry count, then one table entry per slice (20 or 32 bytes,
// with made-up offsets and sizes that the reader must not care about).
QByteArray universal(quint32 magic, quint32 count, const QList<Slice> &slices)
{
    const int entrySize = magic == 0xCAFEBABF ? 32 : 20;
    QByteArray bytes = be32(magic) + be32(count);
    for (const Slice &slice : slices) {
        QByteArray entry = be32(slice.cpuType) + be32(slice.subtype);
        entry += QByteArray(entrySize - 8, '\x11');
        bytes += entry;
    }
    return bytes;
}

QByteArray thinLittle(quint32 magic, quint32 cpuType, quint32 subtype)
{
    return le32(magic) + le32(cpuType) + le32(subtype) + QByteArray(16, '\0');
}

QByteArray thinBig(quint32 magic, quint32 cpuType, quint32 subtype)
{
    return be32(magic) + be32(cpuType) + be32(subtype) + QByteArray(16, '\0');
}

QList<Slice> repeated(Slice slice, int count) { return QList<Slice>(count, slice); }

struct ByteCase {
    const char *name;
    QByteArray bytes;
    bool magic;
    QList<CPUArch> architectures;
    bool isMachO;
    CompatibilityStatus status;
};

TEST(MachOReaderTest, HandMadeHeaders)
{
    using A = CPUArch;
    using S = CompatibilityStatus;
    QList<Slice> sixtyThree = repeated({kX86_64, 3}, 62);
    sixtyThree.append({kArm64, 0}); // only found when all 63 entries are read
    QByteArray cutInThird =
        universal(0xCAFEBABE, 3, {{kX86_64, 3}, {kArm64, 0}, {kI386, 3}}).left(8 + 2 * 20 + 10);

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
         S::unknown},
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
        {"entry count 0", universal(0xCAFEBABE, 0, {}), true, {}, false, S::unknown},
        {"entry count 63",
         universal(0xCAFEBABE, 63, sixtyThree),
         true,
         {A::x86_64, A::arm64},
         true,
         S::native},
        {"entry count 64",
         universal(0xCAFEBABE, 64, repeated({kArm64, 0}, 64)),
         true,
         {},
         false,
         S::unknown},
        {"entry count huge",
         universal(0xCAFEBABE, 0xFFFFFFFF, {{kArm64, 0}}),
         true,
         {},
         false,
         S::unknown},
        {"table cut in third entry", cutInThird, true, {A::x86_64, A::arm64}, true, S::native},
        {"count but no entries", universal(0xCAFEBABE, 2, {}), true, {}, false, S::unknown},
        {"count cut short", be32(0xCAFEBABE) + QByteArray(2, '\0'), true, {}, false, S::unknown},
        {"byte-swapped universal BE BA FE CA",
         le32(0xCAFEBABE) + be32(2) + QByteArray(40, '\0'),
         true,
         {},
         false,
         S::unknown},
        {"byte-swapped universal BF BA FE CA",
         le32(0xCAFEBABF) + be32(2) + QByteArray(64, '\0'),
         true,
         {},
         false,
         S::unknown},
        {"3 bytes", QByteArray::fromHex("CAFEBA"), false, {}, false, S::unknown},
        {"empty", QByteArray(), false, {}, false, S::unknown},
        {"shell script", QByteArray("#!/bin/sh\necho hello\n"), false, {}, false, S::unknown},
        {"text that is no magic", QByteArray(64, 'A'), false, {}, false, S::unknown},
    };
    TempDir dir;
    for (const ByteCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(hasMachOMagic(path), c.magic);
        const ArchitectureReport report = analyzeExecutable(path);
        EXPECT_EQ(archNames(report.architectures), archNames(c.architectures));
        EXPECT_EQ(report.isMachO, c.isMachO);
        EXPECT_EQ(report.status(), c.status);
    }
}

// Everything that is not a readable regular file: never blocks, never counts as Mach-O.
TEST(MachOReaderTest, NonRegularAndUnreadablePathsAreNotMachO)
{
    TempDir dir;
    const QString fifo = dir.file(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

    const QString socketPath = dir.file(QStringLiteral("socket"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    ASSERT_LT(static_cast<size_t>(socketName.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketName.constData(), static_cast<size_t>(socketName.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    // A Mach-O header under a folder: the folder itself is no file.
    const QString folder = dir.mkdir(QStringLiteral("folder"));
    dir.write(QStringLiteral("folder/inner"), thinLittle(0xFEEDFACF, kArm64, 0));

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
        EXPECT_FALSE(hasMachOMagic(path));
        EXPECT_EQ(analyzeExecutable(path), ArchitectureReport::notMachO());
    }
    ::close(listener);
}

TEST(MachOReaderTest, UnreadableFileIsNotMachO)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file without read permission";
    TempDir dir;
    const QString path = dir.write(QStringLiteral("locked"), thinLittle(0xFEEDFACF, kArm64, 0));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    EXPECT_FALSE(hasMachOMagic(path));
    EXPECT_EQ(analyzeExecutable(path), ArchitectureReport::notMachO());
}

} // namespace
} // namespace archvane
