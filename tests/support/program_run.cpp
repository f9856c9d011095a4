/*
 * Runs one program while blocking the caller, then packs its exit code and output into a
 * ProgramRun.
 */
#include "support/program_run.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace archvane::test {

ProgramRun runProgram(const QString &program, const QStringList &arguments, int timeoutMs,
                      const std::optional<QProcessEnvironment> &environment)
{
    QProcess process;
    if (environment)
        process.setProcessEnvironment(*environment);
    process.start(program, arguments);
    // EXPECT records the failure and goes on, so the caller still gets the output collected so
    // far; ASSERT cannot be used in a function returning a value.
    EXPECT_TRUE(process.waitForFinished(timeoutMs))
        << program.toStdString() << ": " << process.errorString().toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace archvane::test
