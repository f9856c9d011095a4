#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace archvane::test {

// What a program run left: its exit code (-1 when it crashed or did not finish) and both
// output streams.
struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QString err;

    QString outText() const { return QString::fromUtf8(out); }
};

// Runs the program to its end (at most timeoutMs), failing the test when it does not finish;
// in the given environment, else in this process's own.
ProgramRun runProgram(const QString &program, const QStringList &arguments, int timeoutMs = 120000,
                      const std::optional<QProcessEnvironment> &environment = std::nullopt);

// The C library's text for the error number in the language of this process's environment:
// what the programs started from here show for it, and this process once its application
// object has taken the environment's locale.
QString systemErrorText(int error);

} // namespace archvane::test
