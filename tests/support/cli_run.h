#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace archvane::test {

// What one run of the real archvane-cli gave.
struct CliRun {
    int exitCode = -1; // -1 when it did not exit normally (a crash, a time-out)
    QByteArray out;
    QString err;
};

// Runs archvane-cli with the arguments and waits up to a minute for it.
CliRun runCli(const QStringList &arguments);

} // namespace archvane::test
