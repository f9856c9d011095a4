#include "support/cli_run.h"

namespace archvane::test {

CliRun runCli(const QStringList &arguments)
{
    return runProgram(QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli"), arguments,
                      60000);
}

} // namespace archvane::test
