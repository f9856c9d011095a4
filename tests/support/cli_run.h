#pragma once

#include "support/program_run.h"

#include <QStringList>

namespace archvane::test {

// What one run of the real archvane-cli gave.
using CliRun = ProgramRun;

// Runs archvane-cli with the arguments and waits up to a minute for it.
CliRun runCli(const QStringList &arguments);

} // namespace archvane::test
