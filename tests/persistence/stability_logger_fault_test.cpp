#include "persistence/stability_logger.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace archvane {
namespace {

// A link planted at the log's path is not followed: the line is dropped, the link and what
// it points at stay as they were.
TEST(StabilityLoggerFaultTest, ALinkPlantedAtTheLogPathIsNotFollowed)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("stability.log"));
    const QString precious = dir.write(QStringLiteral("elsewhere/precious"), "keep me\n");
    const QString missing = dir.file(QStringLiteral("elsewhere/missing"));
    for (const QString &target : {precious, missing}) {
        SCOPED_TRACE(target.toStdString());
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path));
        StabilityLogger logger(path);
        logger.log(QStringLiteral("planted"), {});
        logger.waitForIdle();
        EXPECT_EQ(QFileInfo(path).symLinkTarget(), target);
    }
    EXPECT_EQ(*test::readFile(precious), "keep me\n");
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// While four threads log, the file is deleted and replaced by a folder (no file can be
// written there, not even by root) again and again. Lines written in between are whole
// and keep each thread's order; once the file can be written again, logging goes on.
TEST(StabilityLoggerFaultTest, FileDeletedAndBlockedWhileEventsArrive)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("stability.log"));
    constexpr int kThreads = 4;
    constexpr int kEvents = 1000;
    StabilityLogger logger(path);
    std::atomic<bool> logging = true;
    std::thread saboteur([&] {
        for (int round = 0; logging; ++round) {
            QFile::remove(path);
            if (round % 2 == 0) {
                QDir().mkdir(path);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                QDir().rmdir(path);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kEvents; ++i)
                logger.log(QStringLiteral("event_%1").arg(t),
                           {{QStringLiteral("seq"), QString::number(i)}});
        });
    }
    for (auto &thread : threads)
        thread.join();
    logger.waitForIdle();
    logging = false;
    saboteur.join();
    QDir().rmdir(path);

    logger.log(QStringLiteral("after"), {});
    logger.waitForIdle();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    ASSERT_TRUE(text.endsWith(QStringLiteral("] event=after \n")));
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeLast();
    static const QRegularExpression shape(
        QStringLiteral(R"(^\[[^\]]+\] event=(?:event_(\d) seq=(\d+)|after )$)"));
    std::vector<int> last(kThreads, -1);
    for (const QString &line : lines) {
        const auto match = shape.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        if (match.captured(1).isEmpty())
            continue;
        const int thread = match.captured(1).toInt();
        const int seq = match.captured(2).toInt();
        EXPECT_GT(seq, last[thread]) << line.toStdString();
        last[thread] = seq;
    }
}

} // namespace
} // namespace archvane
