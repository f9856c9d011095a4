#include "support/cli_run.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace archvane::test {

CliRun runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli"), arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace archvane::test
