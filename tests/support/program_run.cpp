/*
 * Runs child programs for tests and supplies the system's error texts in the environment's
 * language, so expected messages can be compared with what those programs print.
 */
#include "support/program_run.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace archvane::test {

ProgramRun runProgram(const QString &program, const QStringList &arguments, int timeoutMs,
                      const std::optional<QProcessEnvironment> &environment)
{
    QProcess process;
    // Without an explicit environment the child inherits this process's variables.
    if (environment)
        process.setProcessEnvironment(*environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(timeoutMs))
        << program.toStdString() << ": " << process.errorString().toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

QString systemErrorText(int error)
{
    locale_t environment = newlocale(LC_ALL_MASK, "", locale_t{});
    if (!environment) // a locale that is not installed: the programs fall back to C
        environment = newlocale(LC_ALL_MASK, "C", locale_t{});
    // uselocale switches the calling thread alone; the text is copied into a QString before the
    // old locale returns, and freelocale comes last because a locale in use must not be freed.
    const locale_t previous = uselocale(environment);
    const QString text = QString::fromLocal8Bit(std::strerror(error));
    uselocale(previous);
    freelocale(environment);
    return text;
}

} // namespace archvane::test
