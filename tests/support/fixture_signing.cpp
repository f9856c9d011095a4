/*
 * Signs files with the external fixture signer and reads signatures back. signFixture resolves the
 * names and hands over to signFile, which runs the tool and returns the output path even after a
 * failed run.
 */
#include "support/fixture_signing.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace archvane::test {

SigningInfo signingInfoOf(const QString &path)
{
    const auto file = ReadOnlyFile::open(path);
    return file ? readSigningInfo(*file) : SigningInfo{};
}

QString signFile(const QString &input, const QString &output, const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(ARCHVANE_FIXTURE_SIGNER),
               QStringList{QStringLiteral("--input"), input, QStringLiteral("--output"), output} +
                   arguments);
    // The exit status and code mean something only once the process has ended, so the wait of up
    // to a minute comes first.
    EXPECT_TRUE(tool.waitForFinished(60000)) << "archvane-fixture-sign did not finish";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return output;
}

QString signFixture(const TempDir &dir, const QString &output, const QString &fixture,
                    const QStringList &arguments)
{
    const QString target = dir.file(output);
    // Drops the last part of the path: "a/b/tool" makes the folder "a/b" before the tool runs.
    dir.mkdir(output.section(QLatin1Char('/'), 0, -2));
    return signFile(fixturePath(fixture), target, arguments);
}

QStringList developerIdArguments(const QString &identifier)
{
    return {QStringLiteral("--identifier"),
            identifier,
            QStringLiteral("--team"),
            QStringLiteral("TEAMID1234"),
            QStringLiteral("--common-name"),
            QStringLiteral("Developer ID Application: Example Corp (TEAMID1234)")};
}

} // namespace archvane::test
