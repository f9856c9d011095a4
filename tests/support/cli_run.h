#pragma once

#include "support/program_run.h"

#include <QStringList>

namespace archvane::test {

// What one run of the real archvane-cli gave.
using CliRun = ProgramRun;

// Runs archvane-cli with the arguments and waits up to a minute for it. It speaks German, the
// words most tests read, unless they ask for another language ("en"), or for none: then the
// program chooses by the environment.
CliRun runCli(const QStringList &arguments, const QString &language = QStringLiteral("de"));

} // namespace archvane::test
