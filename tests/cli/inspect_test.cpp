/*
 * Starts the command-line program as a child process and checks what its inspect command writes to
 * each stream and how it exits. runCli forces German and UTF-8 and collects the result; mainLines
 * reduces the text to the unindented lines, so the expectations don't depend on details. Exit code
 * 0 goes with a full result, 2 with a missing path or a usage error. The relative path test drives
 * QProcess itself because it has to set the working directory.
 */
#include "support/temp_dir.h"
#include "support/test_application.h"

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
    test::testApplication();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG and the other LC_ variables, so the caller's locale can't change the
    // encoding of the umlauts and dashes decoded as UTF-8 below.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ARCHVANE_CLI),
                  QStringList{QStringLiteral("--language"), QStringLiteral("de")} + arguments);
    // A fatal assertion can't be used in a function that returns a value, so after a timeout of
    // one minute the test is marked failed and still goes on with whatever was read.
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The summary line of each item; the indented detail lines below it are left out.
QStringList mainLines(const QString &out)
{
    QStringList lines;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1Char(' ')))
            lines.append(line);
    }
    return lines;
}

TEST(InspectCommandTest, PrintsLabelSummaryAndPathForEachFile)
{
    struct Case {
        const char *fixture;
        const char *line; // %1 is the path
    };
    // A native slice decides the label even when an Intel one comes first. The x86_64h slice adds
    // no second name, and armv7 is shown as arm.
    const Case cases[] = {
        {"arm64", "Nativ  arm64  %1"},
        {"x86_64", "Benötigt Rosetta  x86_64  %1"},
        {"arm64e", "Nativ  arm64e  %1"},
        {"universal-x86_64-arm64", "Nativ  x86_64 + arm64  %1"},
        {"universal-x86_64-i386", "Benötigt Rosetta  x86_64 + i386  %1"},
        {"universal-i386-armv7", "Nicht lauffähig  i386 + arm  %1"},
        {"universal-x86_64-x86_64h", "Benötigt Rosetta  x86_64  %1"},
    };
    QStringList arguments{QStringLiteral("inspect")};
    QStringList expected;
    for (const Case &c : cases) {
        const QString path = test::fixturePath(QLatin1String(c.fixture));
        arguments.append(path);
        expected.append(QString::fromUtf8(c.line).arg(path));
    }
    const CliRun run = runCli(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Comparing whole lists also checks the order, which must be that of the arguments.
    EXPECT_EQ(mainLines(run.out), expected) << run.out.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST(InspectCommandTest, MissingPathIsReportedAndTheOthersStillPrinted)
{
    test::TempDir dir;
    const QString missing = dir.file(QStringLiteral("gone"));
    const QString arm64 = test::fixturePath(QStringLiteral("arm64"));
    const QString x86 = test::fixturePath(QStringLiteral("x86_64"));
    const CliRun run = runCli({QStringLiteral("inspect"), arm64, missing, x86});
    // One missing path is enough for 2, although both other files are reported.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(mainLines(run.out),
              (QStringList{QStringLiteral("Nativ  arm64  ") + arm64,
                           QStringLiteral("Unbekannt  —  ") + missing,
                           QStringLiteral("Benötigt Rosetta  x86_64  ") + x86}));
    EXPECT_TRUE(run.err.contains(missing)) << run.err.toStdString();
    // One newline means one message: the two readable files add nothing to standard error.
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1);
}

TEST(InspectCommandTest, RelativePathsArePrintedAbsolute)
{
    test::testApplication();
    QProcess process;
    process.setWorkingDirectory(QStringLiteral(ARCHVANE_FIXTURE_DIR));
    process.start(QStringLiteral(ARCHVANE_CLI),
                  {QStringLiteral("--language"), QStringLiteral("de"), QStringLiteral("inspect"),
                   QStringLiteral("arm64")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(
        mainLines(QString::fromUtf8(process.readAllStandardOutput())),
        QStringList{QStringLiteral("Nativ  arm64  ") + test::fixturePath(QStringLiteral("arm64"))});
}

TEST(InspectCommandTest, UsageErrors)
{
    // In turn: no command, a command without a path, an unknown command.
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
