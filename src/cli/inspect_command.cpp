#include "cli/commands.h"

#include "platform/file_system.h"
#include "scan/macho_reader.h"

#include <QFileInfo>

#include <cstdio>

namespace archvane::cli {

int runInspect(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        std::fputs("archvane-cli inspect: name at least one file or bundle\n", stderr);
        return kExitUsage;
    }
    int exitCode = kExitOk;
    for (const QString &argument : arguments) {
        const QString path = QFileInfo(argument).absoluteFilePath();
        if (!fs::exists(path)) {
            std::fprintf(stderr, "archvane-cli inspect: %s: no such file or folder\n",
                         qPrintable(argument));
            exitCode = kExitUsage;
            continue;
        }
        const ArchitectureReport report = analyzeExecutable(path);
        const QString line = displayLabel(report.status()) + QStringLiteral("  ") +
                             report.summaryText() + QStringLiteral("  ") + path + QLatin1Char('\n');
        std::fputs(line.toUtf8().constData(), stdout);
    }
    return exitCode;
}

} // namespace archvane::cli
