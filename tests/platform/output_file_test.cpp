#include "platform/output_file.h"

#include "support/device_node.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace archvane {
namespace {

using test::TempDir;

const QByteArray kReport("Name;Art\nNeu;Programme\n");

std::optional<struct stat> entry(const QString &path)
{
    // lstat describes a link itself and does not follow it, so a link shows as S_IFLNK even when
    // its target is missing or loops. A path with nothing at it gives nullopt.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

void makeLink(const char *target, const QString &link)
{
    // The target is stored as given, and a relative one is resolved from the folder that holds the
    // link. A failed assertion leaves only this helper; the calling case goes on.
    ASSERT_EQ(::symlink(target, QFile::encodeName(link).constData()), 0) << link.toStdString();
}

// What stands at the path before and after the write, kind by kind.
TEST(OutputFileTest, EachKindOfTargetGetsTheReportTheWayItCan)
{
    struct Case {
        const char *name;
        // Makes what stands there; returns the path written to, or nothing when this
        // process may not make it.
        std::function<QString(const TempDir &)> make;
        // Where the report is found afterwards (empty: nowhere, or a device that swallows it).
        const char *readFrom;
        mode_t typeAfter;    // the kind of entry at the path afterwards
        const char *failure; // part of the reason, for a refused write
    };
    const Case cases[] = {
        {"a new file", [](const TempDir &d) { return d.file("report.csv"); }, "report.csv", S_IFREG,
         nullptr},
        {"a regular file", [](const TempDir &d) { return d.write("report.csv", "old"); },
         "report.csv", S_IFREG, nullptr},
        {"a link to a file",
         [](const TempDir &d) {
             d.write("real.csv", "old");
             makeLink("real.csv", d.file("report.csv"));
             return d.file("report.csv");
         },
         "real.csv", S_IFLNK, nullptr},
        {"a chain of links into a folder",
         [](const TempDir &d) {
             d.write("sub/real.csv", "old");
             makeLink("sub/real.csv", d.file("middle"));
             makeLink("middle", d.file("report.csv"));
             return d.file("report.csv");
         },
         "sub/real.csv", S_IFLNK, nullptr},
        {"a link to a file not made yet",
         [](const TempDir &d) {
             makeLink("later.csv", d.file("report.csv"));
             return d.file("report.csv");
         },
         "later.csv", S_IFLNK, nullptr},
        {"a device that takes everything",
         [](const TempDir &d) { return test::deviceNode(d, "null"); }, "", S_IFCHR, nullptr},
        {"a device that is full", [](const TempDir &d) { return test::deviceNode(d, "full"); }, "",
         S_IFCHR, "No space left on device"},
        {"a folder", [](const TempDir &d) { return d.mkdir("report.csv"); }, "", S_IFDIR,
         "Is a directory"},
        {"a loop of links",
         [](const TempDir &d) {
             makeLink("report.csv", d.file("report.csv"));
             return d.file("report.csv");
         },
         "", S_IFLNK, "Too many levels of symbolic links"},
        {"a missing folder", [](const TempDir &d) { return d.file("missing/report.csv"); }, "", 0,
         ""},
        {"a file inside /proc",
         [](const TempDir &) { return QStringLiteral("/proc/self/report.csv"); }, "", 0, ""},
    };
    QStringList leftOut;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const QString path = c.make(dir);
        if (path.isEmpty()) {
            leftOut << QLatin1String(c.name);
            continue;
        }
        const auto before = entry(path);
        const QStringList entriesBefore =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const auto result = fs::writeOutput(path, kReport);
        const bool written = result.ok();
        const QString error = written ? QString() : result.error().message;
        EXPECT_EQ(written, c.failure == nullptr) << error.toStdString();
        if (c.failure) {
            EXPECT_TRUE(error.contains(QLatin1String(c.failure))) << error.toStdString();
        }

        const auto after = entry(path);
        EXPECT_EQ(after ? after->st_mode & S_IFMT : 0, c.typeAfter);
        if (*c.readFrom) {
            EXPECT_EQ(test::readFile(dir.file(QLatin1String(c.readFrom))), kReport);
        }
        if (before && after && S_ISREG(before->st_mode)) {
            EXPECT_NE(after->st_ino, before->st_ino) << "replaced, not written over";
        }
        if (before && after && !S_ISREG(before->st_mode)) {
            EXPECT_EQ(after->st_rdev, before->st_rdev) << "the same node, still there";
        }
        if (!written) {
            EXPECT_EQ(
                QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                entriesBefore)
                << "nothing left behind";
        }
    }
    if (!leftOut.isEmpty())
        GTEST_SKIP() << "root without the right to make device nodes: "
                     << leftOut.join(QStringLiteral(", ")).toStdString();
}

// A document written piece by piece replaces the file only once it is whole: a failure of
// the writer after some pieces leaves the old file as it was and no temporary file behind,
// and is told as the writer's own.
TEST(OutputFileTest, DocumentWrittenInPiecesReplacesTheFileOnlyWhenWhole)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing after two pieces" : "whole");
        const TempDir dir;
        const QString path = dir.write("report.json", "old");
        const auto result =
            fs::writeOutput(path, [fails](const fs::WriteBytes &write) -> Result<void> {
                for (const char *piece : {"Name;Art\n", "Neu;"}) {
                    if (auto written = write(QByteArrayView(piece)); !written)
                        return written;
                }
                if (fails)
                    return Error{QStringLiteral("the roll-up ran out")};
                return write(QByteArrayView("Programme\n"));
            });
        EXPECT_EQ(result.ok(), !fails);
        if (fails) {
            EXPECT_EQ(result.error().message, QStringLiteral("the roll-up ran out"));
        }
        EXPECT_EQ(test::readFile(path), fails ? QByteArray("old") : kReport);
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("report.json")});
    }
}

// A FIFO is written into and stays a FIFO; the write waits for its reader.
TEST(OutputFileTest, FifoGetsTheReportAndStays)
{
    const TempDir dir;
    const QString fifo = dir.file("report.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    QByteArray received;
    std::thread reader([&] {
        QFile file(fifo);
        if (file.open(QIODevice::ReadOnly))
            received = file.readAll();
    });
    const auto written = fs::writeOutput(fifo, kReport);
    EXPECT_TRUE(written) << (written ? "" : written.error().message.toStdString());
    reader.join();
    EXPECT_EQ(received, kReport);
    EXPECT_TRUE(S_ISFIFO(entry(fifo)->st_mode));
}

// The names of the standard output (/dev/stdout and its kin) write through the descriptor
// the process already has, whatever it leads to: here a regular file, which is added to at
// its end rather than replaced.
TEST(OutputFileTest, StandardOutputIsWrittenThroughItsDescriptor)
{
    for (const char *name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        const TempDir dir;
        const QString captured = dir.write("captured", "before\n");
        const auto before = entry(captured);
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        const int file = ::open(QFile::encodeName(captured).constData(), O_WRONLY | O_APPEND);
        ASSERT_GE(file, 0);
        ::dup2(file, STDOUT_FILENO);
        ::close(file);
        const auto written = fs::writeOutput(QLatin1String(name), kReport);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);

        EXPECT_TRUE(written) << (written ? "" : written.error().message.toStdString());
        EXPECT_EQ(test::readFile(captured), "before\n" + kReport);
        EXPECT_EQ(entry(captured)->st_ino, before->st_ino);
    }
}

} // namespace
} // namespace archvane
