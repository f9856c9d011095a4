/*
 * Runs archvane-cli as a child process on volumes built in temporary folders and checks what bad
 * input costs it and what it leaves behind. The memory test builds each volume twice, intact and
 * hostile, scans each in a child of its own and compares the items and the peak size that wait4
 * gives. The standard-error test passes a name with control characters through scan and inspect
 * and reads the error text. The last test kills the writer at its rename, then counts the files in
 * the report folder. Tests share no state: each makes its own TempDir and VolumeBuilder.
 */
#include "platform/control_characters.h"
#include "support/cli_run.h"
#include "support/program_run.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"
#include "support/volume_builder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to posix_spawn below, so the measured child inherits this process's environment.
extern char **environ;

namespace archvane {
namespace {

using test::TempDir;

const QString kCli = QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli");
using test::VolumeBuilder;

// One run of archvane-cli: its exit code, its report and its peak resident size.
struct MeasuredRun {
    // Stays -1 when the child did not start or was ended by a signal, so it cannot pass for a real
    // exit code.
    int exitCode = -1;
    QByteArray out;
    // Taken from ru_maxrss, which Linux counts in KiB.
    long peakKiB = 0;
};

// Starts the program directly, not through a shell or a helper, because wait4 then returns the
// resource usage of exactly this child. A figure over all children would keep the largest peak so
// far and hide the difference between two scans. Failures are added to the test, and the default
// MeasuredRun is returned.
MeasuredRun runMeasured(const QStringList &arguments, const TempDir &dir)
{
    std::vector<QByteArray> words{QByteArrayLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli"),
                                  "--language", "en"};
    for (const QString &argument : arguments)
        words.push_back(argument.toUtf8());
    // These pointers lead into the buffers of words, so words must be complete before this loop
    // and stay unchanged until the spawn. The closing null ends the list for exec.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // Standard output goes to a file, not a pipe: the parent can wait first and read later, and a
    // long report cannot block the child on a full pipe. The file lies in the scanned root but
    // outside /opt, the path the cases ask for.
    const QByteArray outFile = QFile::encodeName(dir.file(u"stdout"_qs));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    // posix_spawn returns the error number itself, 0 for success. No PATH search takes place, so
    // argv[0] has to be the full path.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    MeasuredRun run;
    if (spawned != 0) {
        ADD_FAILURE() << "archvane-cli did not start";
        return run;
    }
    int status = 0;
    struct rusage usage {};
    // A child ended by a signal is reaped as well but fails WIFEXITED; its peak is then dropped,
    // since a scan cut short says nothing about memory.
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "archvane-cli did not exit";
        return run;
    }
    run.exitCode = WEXITSTATUS(status);
    run.peakKiB = usage.ru_maxrss;
    run.out = test::readFile(dir.file(u"stdout"_qs)).value_or(QByteArray());
    return run;
}

QJsonArray itemsOf(const QByteArray &report)
{
    // A report that does not parse gives an empty array, not an error, so callers must check for
    // items before they compare two reports.
    return QJsonDocument::fromJson(report)[u"items"_qs].toArray();
}

// Returns void because ASSERT_EQ needs that. A failed link ends this function only; the caller
// goes on, with the failure recorded.
void hardLink(const QString &target, const QString &link)
{
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
}

// Six Python library folders, each with an Intel extension module and its distribution's
// record; the records are one file, hard-linked into each folder.
void sixLibraryFolders(VolumeBuilder &volume, const QByteArray &record)
{
    // Written once and linked six times: the volume stores one record, but a scan that follows
    // each folder meets it under six paths.
    const QString shared = volume.file(u"record"_qs, record);
    for (int i = 0; i < 6; ++i) {
        const QString site = u"opt/env%1/lib/site-packages/"_qs.arg(i);
        volume.machO(site + u"numfast/_core.so"_qs, u"x86_64"_qs);
        volume.file(site + u"numfast-1.0.dist-info/METADATA"_qs,
                    "Metadata-Version: 2.1\nName: numfast\nVersion: 1.0\n");
        // link() makes no folders, so METADATA is written first and the dist-info folder is there.
        hardLink(shared, volume.path(site + u"numfast-1.0.dist-info/RECORD"_qs));
    }
}

// The signed Intel fixture with its LC_CODE_SIGNATURE claiming 64 MiB of zeros: a sparse
// file of a few kilobytes on disk. Nothing in the region is a signature.
QByteArray signatureClaiming64MiB()
{
    auto bytes = test::readFile(test::fixturePath(u"x86_64-adhoc"_qs)).value_or(QByteArray());
    // Header fields are little-endian in this fixture, whatever the byte order of the machine that
    // runs the test.
    const auto u32 = [&bytes](qsizetype at) {
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    };
    constexpr quint32 kCodeSignature = 0x1d;
    constexpr quint32 kClaimed = 64 << 20;
    qsizetype at = 32; // after the 64-bit header
    // Walks the load commands: the count is at offset 16 of the header, and each command holds its
    // own length at +4, which leads to the next. The bound of 16 bytes keeps the fields at +8 and
    // +12 inside the buffer.
    for (quint32 i = 0; i < u32(16) && at + 16 <= bytes.size(); ++i, at += u32(at + 4)) {
        if (u32(at) != kCodeSignature)
            continue;
        // The command holds the region's file offset at +8 and its size at +12. Only the size is
        // changed; the bytes are then cut at the offset, which drops the real signature. The
        // caller has to grow the file by 64 MiB, or the claim would reach past the end.
        const quint32 offset = u32(at + 8);
        qToLittleEndian(kClaimed, bytes.data() + at + 12);
        bytes.truncate(offset);
        return bytes;
    }
    ADD_FAILURE() << "the fixture has no LC_CODE_SIGNATURE";
    return bytes;
}

// The signed Intel fixture claiming 16 MiB of load commands (zeros after its own), grown
// sparse to hold them.
QByteArray loadCommandsClaiming16MiB()
{
    auto bytes = test::readFile(test::fixturePath(u"x86_64-adhoc"_qs)).value_or(QByteArray());
    // 16 MiB less 64 is 16777152 bytes; after the 32-byte header they end at 16777184, inside the
    // 17 MiB the caller grows the file to. The number of commands stays as it was.
    qToLittleEndian(quint32((16 << 20) - 64), bytes.data() + 20); // sizeofcmds
    return bytes;
}

// count hard links in folder to one file of bytes, grown to size (sparse) when larger.
void hardLinks(VolumeBuilder &volume, const QString &folder, int count, const QByteArray &bytes,
               qint64 size = 0)
{
    // tool-0 is the file itself and counts as one of count: 200 means this file and 199 links to
    // it.
    const QString first = volume.file(folder + u"/tool-0"_qs, bytes);
    // Growing past the written bytes leaves a hole that reads as zeros and takes almost no disk
    // space. With the default size of 0 the file stays as written.
    if (size > bytes.size()) {
        QFile file(first);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(size));
    }
    for (int i = 1; i < count; ++i)
        hardLink(first, volume.path(folder + u"/tool-%1"_qs.arg(i)));
}

// What a hostile volume costs the scan, against the same volume made of intact files: the
// same items, and a peak resident size of the same order (the margin is far below what
// reading the hostile files whole would take).
TEST(HostileVolumeTest, PeakMemoryStaysNearTheIntactVolumes)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer freed memory stays in its quarantine, so the peak "
                    "measures the sanitizer, not the scan";
#endif
    // The first line names the module that exists, so the record still covers it as the intact one
    // does. The rest is filler up to just under 8 MiB: the loop stops 16 bytes short, and the
    // longest line it adds is 9 bytes, an n, seven digits and the newline.
    QByteArray millionNames = "numfast/_core.so,,\n";
    for (int n = 0; millionNames.size() < (8 << 20) - 16; ++n)
        millionNames += 'n' + QByteArray::number(n) + '\n';
    // Both builders of a case must create the same paths, or the comparison of names and statuses
    // below would fail for a reason that has nothing to do with the scan.
    struct Case {
        const char *what;
        std::function<void(VolumeBuilder &)> intact;
        std::function<void(VolumeBuilder &)> hostile;
        QStringList arguments;
    };
    const Case cases[] = {
        {"six records of 1.2 million names, one file hard-linked",
         [](VolumeBuilder &volume) { sixLibraryFolders(volume, "numfast/_core.so,,\n"); },
         [&](VolumeBuilder &volume) { sixLibraryFolders(volume, millionNames); },
         {u"--path"_qs, u"/opt"_qs}},
        {"200 hard links to a signature region of 64 MiB",
         [](VolumeBuilder &volume) {
             hardLinks(volume, u"opt/bin"_qs, 200,
                       test::readFile(test::fixturePath(u"x86_64-adhoc"_qs)).value_or(""));
         },
         [](VolumeBuilder &volume) {
             const QByteArray head = signatureClaiming64MiB();
             // Head plus 64 MiB makes the claimed region end exactly at the end of the file, so
             // the claim agrees with the file's size.
             hardLinks(volume, u"opt/bin"_qs, 200, head, head.size() + (64 << 20));
         },
         {u"--path"_qs, u"/opt"_qs}},
        {"200 hard links to load commands of 16 MiB",
         [](VolumeBuilder &volume) {
             hardLinks(volume, u"opt/bin"_qs, 200,
                       test::readFile(test::fixturePath(u"x86_64-adhoc"_qs)).value_or(""));
         },
         [](VolumeBuilder &volume) {
             hardLinks(volume, u"opt/bin"_qs, 200, loadCommandsClaiming16MiB(), 17 << 20);
         },
         {u"--path"_qs, u"/opt"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir intactDir;
        TempDir hostileDir;
        VolumeBuilder intactVolume(intactDir);
        VolumeBuilder hostileVolume(hostileDir);
        c.intact(intactVolume);
        c.hostile(hostileVolume);
        const auto scan = [&](const TempDir &dir) {
            return runMeasured(QStringList{u"scan"_qs, u"--root"_qs, dir.path(), u"--home"_qs,
                                           dir.mkdir(u"Users/anna"_qs), u"--format"_qs,
                                           u"json"_qs} +
                                   c.arguments,
                               dir);
        };
        // Each scan is a new process, so the first one's peak cannot leak into the second's.
        const MeasuredRun intact = scan(intactDir);
        const MeasuredRun hostile = scan(hostileDir);
        // Without a complete intact run there is nothing to compare with, so this one stops the
        // test.
        ASSERT_EQ(intact.exitCode, 0);
        EXPECT_EQ(hostile.exitCode, 0);
        // Two empty lists would be equal, so the intact report must hold items for the next
        // comparison to mean something.
        EXPECT_FALSE(itemsOf(intact.out).isEmpty());
        // Paths differ by the temporary folder only; names and statuses must not.
        const auto namesAndStatuses = [](const QByteArray &report) {
            QStringList lines;
            for (const QJsonValue &item : itemsOf(report))
                lines.append(item[u"name"_qs].toString() + u' ' + item[u"status"_qs].toString());
            return lines;
        };
        EXPECT_EQ(namesAndStatuses(hostile.out), namesAndStatuses(intact.out));
        // The margin is 8192 KiB. Holding one 16 MiB or 64 MiB region whole goes beyond it, and so
        // do six records of nearly 8 MiB kept at once.
        EXPECT_LT(hostile.peakKiB, intact.peakKiB + 8 * 1024)
            << "intact " << intact.peakKiB << " KiB";
    }
}

// Names from a scanned volume or the command line hold escape sequences and bells: every line
// on standard error shows them escaped, so none reaches the terminal.
TEST(StandardErrorTest, EveryLineEscapesWhatItQuotes)
{
    TempDir dir;
    VolumeBuilder volume(dir);
    // ESC ] 0 ; starts a terminal's window title sequence and BEL ends it; U+009B is a control
    // character above ASCII, which a check for codes below 0x20 would miss.
    const QString hostile = u"Evil\x1b]0;owned\x07\x9b"_qs;
    const QString plist =
        volume.application(u"Applications/"_qs + hostile + u".app"_qs, u"x86_64"_qs) +
        u"/Contents/Info.plist"_qs;
    {
        // Grown to 16 MiB with zeros after the valid text, so the size puts the list over the
        // limit.
        QFile grown(plist);
        ASSERT_TRUE(grown.open(QIODevice::ReadWrite) && grown.resize(qint64(16) << 20));
    }
    // Eight bytes, too few for a whole mach_header.
    volume.file(u"opt/lib/"_qs + hostile + u".so"_qs, QByteArray::fromHex("cffaedfe07000001"));
    const QStringList scan{
        u"scan"_qs,     u"--root"_qs, dir.path(), u"--home"_qs, volume.folder(u"Users/anna"_qs),
        u"--format"_qs, u"json"_qs};
    struct Case {
        const char *what;
        QStringList arguments;
        int exitCode;
    };
    // The exit codes differ on purpose: trouble inside a volume or bundle is told but leaves 0, an
    // output that fails gives 1, and a wrong argument or a path that gives no item gives 2. Each
    // case must still quote the hostile name.
    const Case cases[] = {
        {"a property list over its limit", scan, 0},
        {"a damaged Mach-O file", scan + QStringList{u"--path"_qs, u"/opt/lib"_qs}, 0},
        {"an output that cannot be written",
         scan + QStringList{u"--output"_qs, dir.file(u"missing/"_qs + hostile)}, 1},
        {"an unexpected argument", scan + QStringList{hostile}, 2},
        {"a file to inspect that is not there", {u"inspect"_qs, dir.file(hostile)}, 2},
        {"a bundle to inspect whose property list is over its limit",
         {u"inspect"_qs, dir.file(u"Applications/"_qs + hostile + u".app"_qs)},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const test::CliRun run = test::runCli(c.arguments, u"en"_qs);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // The escaped name has to be present; a message that left the name out would pass the loop
        // below without proving anything.
        EXPECT_TRUE(run.err.contains(u"Evil\\x1b]0;owned\\x07\\x9b"_qs)) << run.err.toStdString();
        for (const QChar character : run.err)
            EXPECT_TRUE(character == u'\n' || !isControlCharacter(character))
                << "U+" << std::hex << int(character.unicode());
    }
}

// A report or inventory whose writer was killed at its rename leaves its temporary copy; the
// next complete write to the same path removes it, and leaves the user's own files alone.
TEST(InterruptedWriteTest, TheNextWriteRemovesWhatAKilledOneLeft)
{
    for (const char *format : {"json", "sqlite"}) {
        SCOPED_TRACE(format);
        TempDir dir;
        VolumeBuilder volume(dir);
        volume.application(u"Applications/Intel.app"_qs, u"x86_64"_qs);
        const QString folder = volume.folder(u"reports"_qs);
        const QString report = folder + u"/inventory"_qs;
        // Both names begin with the report's own name, so a clean-up that removed everything with
        // that prefix would take them too.
        volume.file(u"reports/inventory.backup"_qs, "the user's own");
        volume.file(u"reports/inventory.1"_qs, "the user's own");
        const QStringList arguments{u"--language"_qs,
                                    u"en"_qs,
                                    u"scan"_qs,
                                    u"--root"_qs,
                                    dir.path(),
                                    u"--home"_qs,
                                    volume.folder(u"Users/anna"_qs),
                                    u"--format"_qs,
                                    QString::fromLatin1(format),
                                    u"--output"_qs,
                                    report};
        QProcessEnvironment killed = QProcessEnvironment::systemEnvironment();
        // The preloaded library acts on the rename to the path in ARCHVANE_KILL_AT_RENAME_TO, so
        // the temporary copy is written but never takes the report's name.
        killed.insert(u"LD_PRELOAD"_qs, QStringLiteral(ARCHVANE_KILL_AT_RENAME));
        killed.insert(u"ARCHVANE_KILL_AT_RENAME_TO"_qs, report);
        // A program built with the address sanitizer refuses to start when another library is
        // loaded before its runtime; this turns that check off.
        killed.insert(u"ASAN_OPTIONS"_qs, u"verify_asan_link_order=0"_qs);
        const QStringList users{u"inventory.1"_qs, u"inventory.backup"_qs};
        for (int round = 0; round < 3; ++round) {
            const test::ProgramRun cut = test::runProgram(kCli, arguments, 60000, killed);
            EXPECT_EQ(cut.exitCode, -1) << "killed at its rename";
        }
        // Each write removes what the ones before it left: one copy is there, the last one's.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // The two user files and one leftover copy. Without the removal three killed rounds would
        // leave five files. Hidden files are listed too, so a copy with a leading dot is counted.
        EXPECT_EQ(left.size(), 3) << left.join(u' ').toStdString();

        const test::ProgramRun whole = test::runProgram(kCli, arguments);
        ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
        // entryList sorts by name, which is why users is written in that order and inventory comes
        // first.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{u"inventory"_qs} + users));
        EXPECT_EQ(test::readFile(folder + u"/inventory.backup"_qs), "the user's own");
    }
}

} // namespace
} // namespace archvane
