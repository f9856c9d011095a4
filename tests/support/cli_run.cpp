/*
 * Runs the archvane-cli of the build folder, with the language option placed before the caller's
 * arguments unless language is empty.
 */
#include "support/cli_run.h"

namespace archvane::test {

CliRun runCli(const QStringList &arguments, const QString &language)
{
    const QStringList chosen =
        language.isEmpty() ? QStringList() : QStringList{QStringLiteral("--language"), language};
    return runProgram(QStringLiteral(ARCHVANE_BINARY_DIR "/src/cli/archvane-cli"),
                      chosen + arguments, 60000);
}

} // namespace archvane::test
