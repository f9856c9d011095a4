/*
 * Checks a logger's line format against a fixed time, then its file output in temporary folders.
 * Events handed to log() are known to be in the file after waitForIdle() or the logger's
 * destruction, so the tests go through one of the two before they read the file back. readLines()
 * turns the file into a list, which the tests match against a pattern or an expected order. The
 * remaining cases cover failed writes, a logger without a path and the default location.
 */
#include "persistence/stability_logger.h"

#include "support/temp_dir.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace archvane {
namespace {

// In UTC, so the expected text below is the same in every time zone and ends in "Z".
const QDateTime kTime(QDate(2026, 1, 5), QTime(10, 15, 30), Qt::UTC);

TEST(StabilityLoggerLine, Format)
{
    struct Row {
        const char *what;
        QString event;
        QMap<QString, QString> details;
        const char *expected;
    };
    // QMap iterates in key order, by code unit, so "Z" comes before "vendor" and "isScanning"
    // before "items". Each control character becomes one space: "k\r\ney" turns into "k  ey" with
    // two, and the five between "title" and "2J" leave five.
    const Row rows[] = {
        {"sorted keys, the event once in front",
         QStringLiteral("scan_completed"),
         {{QStringLiteral("items"), QStringLiteral("42")},
          {QStringLiteral("event"), QStringLiteral("scan_completed")},
          {QStringLiteral("filtered"), QStringLiteral("42")},
          {QStringLiteral("isScanning"), QStringLiteral("false")},
          {QStringLiteral("kindFilter"), QStringLiteral("none")},
          {QStringLiteral("statusFilter"), QStringLiteral("all")},
          {QStringLiteral("vendorFilter"), QStringLiteral("none")}},
         "[2026-01-05T10:15:30Z] event=scan_completed filtered=42 "
         "isScanning=false "
         "items=42 kindFilter=none statusFilter=all vendorFilter=none\n"},
        {"no details keep the space",
         QStringLiteral("coordinator_init"),
         {},
         "[2026-01-05T10:15:30Z] event=coordinator_init \n"},
        {"line feeds become spaces, nothing else is escaped",
         QStringLiteral("odd event"),
         {{QStringLiteral("vendor"), QStringLiteral("A=B\nC D")},
          {QStringLiteral("Z"), QStringLiteral("ü")}},
         "[2026-01-05T10:15:30Z] event=odd event Z=ü vendor=A=B C D\n"},
        {"carriage returns and other control characters become spaces, in keys too",
         QStringLiteral("item_selected"),
         {{QStringLiteral("name"),
           QString::fromUtf8("Evil\r[2026-01-01T00:00:00Z] event=forged\x1b]0;title\x07\t\x7f"
                             "\u0085\u009b2J")},
          {QStringLiteral("k\r\ney"), QStringLiteral("v")}},
         "[2026-01-05T10:15:30Z] event=item_selected k  ey=v name=Evil [2026-01-01T00:00:00Z] "
         "event=forged ]0;title     2J\n"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(StabilityLogger::formatLine(kTime, row.event, row.details).toStdString(),
                  row.expected)
            << row.what;
}

// Returns the file's lines without their line feeds, or an empty list if it can't be opened, which
// a caller's size check then reports.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(text.isEmpty() || text.endsWith(QLatin1Char('\n')));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text ending in a line feed splits into one empty string too many: "a\nb\n" gives "a", "b"
    // and "". An empty file gives just the "", so the result is an empty list.
    lines.removeLast();
    return lines;
}

TEST(StabilityLogger, CreatesTheFolderAndWritesWithTheTimeOfWriting)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Support/Archvane/stability.log"));
    StabilityLogger logger(path);
    EXPECT_EQ(logger.logFileURL(), path);
    // Log times carry whole seconds. An event logged at 30.7 s is stamped 30 and would seem to
    // precede its own submission without this second of slack.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    logger.log(QStringLiteral("coordinator_init"),
               {{QStringLiteral("items"), QStringLiteral("0")}});
    logger.waitForIdle();
    const QStringList lines = readLines(path);
    ASSERT_EQ(lines.size(), 1);
    static const QRegularExpression shape(QStringLiteral(
        R"(^\[(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)\] event=coordinator_init items=0$)"));
    const auto match = shape.match(lines[0]);
    ASSERT_TRUE(match.hasMatch()) << lines[0].toStdString();
    const QDateTime written = QDateTime::fromString(match.captured(1), Qt::ISODate);
    EXPECT_GE(written, before);
    EXPECT_LE(written, QDateTime::currentDateTimeUtc().addSecs(1));
}

TEST(StabilityLogger, ManyThreadsNeverInterleaveAndEachKeepsItsOrder)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("stability.log"));
    // The pattern below reads the thread number as a single digit, so this can't go above 10
    // without changing it.
    constexpr int kThreads = 8;
    constexpr int kEvents = 250;
    {
        // The threads hold a reference to the logger, so they must be joined before this block
        // ends and destroys it.
        StabilityLogger logger(path);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < kEvents; ++i)
                    logger.log(QStringLiteral("event_%1").arg(t),
                               {{QStringLiteral("seq"), QString::number(i)},
                                {QStringLiteral("padding"), QString(200, QLatin1Char('x'))}});
            });
        }
        for (auto &thread : threads)
            thread.join();
        // Destroying the logger writes whatever is still queued.
    }
    const QStringList lines = readLines(path);
    ASSERT_EQ(lines.size(), kThreads * kEvents);
    static const QRegularExpression shape(
        QStringLiteral(R"(^\[[^\]]+\] event=event_(\d) padding=x{200} seq=(\d+)$)"));
    // The next number due from each thread. Comparing for equality catches a gap or a repeat as
    // well as a swap: after seq=4 only seq=5 passes.
    std::vector<int> next(kThreads, 0);
    for (const QString &line : lines) {
        const auto match = shape.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const int thread = match.captured(1).toInt();
        EXPECT_EQ(match.captured(2).toInt(), next[thread]++);
    }
}

TEST(StabilityLogger, OneThreadsLinesAppearInSubmissionOrder)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("stability.log"));
    StabilityLogger logger(path);
    QStringList expected;
    for (int i = 0; i < 100; ++i) {
        logger.log(QStringLiteral("e%1").arg(i), {});
        // The trailing space belongs to the line format when there are no details; section() below
        // returns everything after "event=", that space included.
        expected.append(QStringLiteral("e%1 ").arg(i));
    }
    logger.waitForIdle();
    QStringList events;
    for (const QString &line : readLines(path))
        events.append(line.section(QStringLiteral("event="), 1));
    EXPECT_EQ(events, expected);
}

TEST(StabilityLogger, AFailureDropsOnlyItsLineAndADeletedFileComesBack)
{
    test::TempDir dir;
    const QString blocker =
        dir.write(QStringLiteral("Archvane"), "a file where the folder belongs");
    const QString path = dir.file(QStringLiteral("Archvane/stability.log"));
    StabilityLogger logger(path);
    logger.log(QStringLiteral("lost"), {});
    // Without this wait, "lost" might be written only after the blocker is gone, and the file
    // would then hold two lines.
    logger.waitForIdle();
    ASSERT_TRUE(QFile::remove(blocker));

    logger.log(QStringLiteral("first"), {});
    logger.waitForIdle();
    // Exactly one line shows that "lost" was not kept and retried once the folder could be
    // created.
    ASSERT_EQ(readLines(path).size(), 1);
    ASSERT_TRUE(QFile::remove(path));
    logger.log(QStringLiteral("second"), {});
    logger.waitForIdle();
    const QStringList lines = readLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] event=second ")));
}

TEST(StabilityLogger, WithoutASupportFolderLogsNothing)
{
    StabilityLogger logger(std::nullopt);
    EXPECT_EQ(logger.logFileURL(), std::nullopt);
    logger.log(QStringLiteral("nowhere"), {});
    logger.waitForIdle(); // returns: the event was taken and dropped
}

TEST(StabilityLoggerLocation, DefaultFileIsBesideTheScanCache)
{
    // Test mode sends the standard locations to a separate test folder. It applies to the whole
    // process, so it is switched off again at the end, which is reached even if the EXPECT fails.
    QStandardPaths::setTestModeEnabled(true);
    const QString support = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(StabilityLogger::defaultLogFile(),
              support + QStringLiteral("/Archvane/stability.log"));
    QStandardPaths::setTestModeEnabled(false);
}

} // namespace
} // namespace archvane
