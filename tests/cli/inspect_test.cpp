#include "support/core_application.h"
#include "support/temp_dir.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace archvane {
namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun runCli(const QStringList &arguments)
{
    test::ensureCoreApplication();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ARCHVANE_CLI), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(InspectCommandTest, PrintsLabelSummaryAndPathForEachFile)
{
    test::TempDir dir;
    const QString script = dir.write(QStringLiteral("run me.sh"), "#!/bin/sh\n");
    struct Case {
        QString path;
        const char *line; // %1 is the path
    };
    const Case cases[] = {
        {test::fixturePath(QStringLiteral("arm64")), "Nativ  arm64  %1"},
        {test::fixturePath(QStringLiteral("x86_64")), "Benötigt Rosetta  x86_64  %1"},
        {test::fixturePath(QStringLiteral("universal-x86_64-arm64")), "Nativ  x86_64 + arm64  %1"},
        {test::fixturePath(QStringLiteral("universal-i386-armv7")),
         "Nicht lauffähig  i386 + arm  %1"},
        {script, "Unbekannt  —  %1"},
    };
    QStringList arguments{QStringLiteral("inspect")};
    QStringList expected;
    for (const Case &c : cases) {
        arguments.append(c.path);
        expected.append(QString::fromUtf8(c.line).arg(c.path));
    }
    const CliRun run = runCli(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST(InspectCommandTest, MissingPathIsReportedAndTheOthersStillPrinted)
{
    test::TempDir dir;
    const QString missing = dir.file(QStringLiteral("gone"));
    const QString arm64 = test::fixturePath(QStringLiteral("arm64"));
    const QString x86 = test::fixturePath(QStringLiteral("x86_64"));
    const CliRun run = runCli({QStringLiteral("inspect"), arm64, missing, x86});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out,
              QStringLiteral("Nativ  arm64  %1\nBenötigt Rosetta  x86_64  %2\n").arg(arm64, x86));
    EXPECT_TRUE(run.err.contains(missing)) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1);
}

TEST(InspectCommandTest, RelativePathsArePrintedAbsolute)
{
    test::ensureCoreApplication();
    QProcess process;
    process.setWorkingDirectory(QStringLiteral(ARCHVANE_FIXTURE_DIR));
    process.start(QStringLiteral(ARCHVANE_CLI),
                  {QStringLiteral("inspect"), QStringLiteral("arm64")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              QStringLiteral("Nativ  arm64  %1\n").arg(test::fixturePath(QStringLiteral("arm64"))));
}

TEST(InspectCommandTest, UsageErrors)
{
    for (const QStringList &arguments : {QStringList{}, QStringList{QStringLiteral("inspect")},
                                         QStringList{QStringLiteral("frobnicate")}}) {
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.isEmpty());
    }
}

} // namespace
} // namespace archvane
