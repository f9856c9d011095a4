// The roll-up of a fleet: 100,000 generated JSON reports of 40 items each, summarised by the
// real archvane-cli from their folder (more paths than a command line holds). Prints the
// wall time and peak memory of `summarize`, and as its reference the time to read every file
// once (cat > /dev/null, the paths handed over in batches by xargs) in the same run.
//   archvane-bench-fleet [--machines N] [--items N] [--keep DIR]
#include "persistence/report_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtConcurrent>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace archvane;

namespace {

// A pool of software, shared by all machines: a fifth Intel-only, some native with Intel
// parts, the rest native; three versions of each.
ScanItem generatedItem(int software, int version)
{
    ScanItem item;
    item.name = QStringLiteral("App %1").arg(software);
    item.path = QStringLiteral("/Applications/App %1.app").arg(software);
    item.kind = ItemKind::application;
    item.bundleIdentifier = QStringLiteral("com.example.app%1").arg(software);
    item.vendor = QStringLiteral("Vendor %1").arg(software % 300);
    item.teamIdentifier = QStringLiteral("TEAM%1").arg(software % 300);
    // Software 8 in version 2 becomes "2.2" with build 1002. Nothing here depends on the machine,
    // so the same pair gives an identical item in every report and the roll-up has repeats to
    // merge.
    item.version = QStringLiteral("%1.%2").arg(software % 7 + 1).arg(version);
    item.buildNumber = QString::number(1000 + version);
    item.categoryDescription = QStringLiteral("Productivity");
    item.sizeOnDisk = 1000000 + software;
    item.updateSource = UpdateSource::developerID;
    if (software % 5 == 0) {
        item.architecture = {{CPUArch::x86_64}, true};
        item.status = CompatibilityStatus::needsRosetta;
    } else {
        item.architecture = {{CPUArch::x86_64, CPUArch::arm64}, true};
        item.status = CompatibilityStatus::native;
        // Only reached by software that is not Intel-only: 11 and 22 get the helper, 55 went into
        // the first branch.
        if (software % 11 == 0)
            item.rosettaHelpers = {QStringLiteral("Contents/Helpers/Old Helper")};
    }
    return item;
}

QByteArray generatedReport(int machine, int items)
{
    QRandomGenerator random(static_cast<quint32>(machine));
    QList<ScanItem> list;
    for (int i = 0; i < items; ++i)
        list.append(generatedItem(random.bounded(3000), random.bounded(3)));
    ScanContext scan;
    scan.machine.hostName = QStringLiteral("mac-%1").arg(machine);
    scan.unreadFolders.emplace();
    return *jsonReport(list, scan);
}

double secondsOf(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const auto option = [&](const char *name, int fallback) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
    };
    const int machines = option("--machines", 100000);
    const int items = option("--items", 40);
    QTemporaryDir temporary;
    const qsizetype keep = arguments.indexOf(QLatin1String("--keep"));
    const QString folder =
        keep > 0 && keep + 1 < arguments.size() ? arguments[keep + 1] : temporary.path();
    QDir().mkpath(folder);

    QStringList files;
    for (int machine = 0; machine < machines; ++machine)
        files.append(
            QStringLiteral("%1/mac-%2.json").arg(folder).arg(machine, 5, 10, QLatin1Char('0')));
    QElapsedTimer generation;
    generation.start();
    QtConcurrent::blockingMap(files, [&](const QString &file) {
        if (QFileInfo::exists(file))
            return;
        const int machine = QFileInfo(file).baseName().mid(4).toInt();
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(generatedReport(machine, items));
    });
    qint64 bytes = 0;
    for (const QString &file : files)
        bytes += QFileInfo(file).size();
    std::printf("generated %d reports of %d items, %.0f MB, in %.1f s\n", machines, items,
                bytes / 1e6, secondsOf(generation));

    // Reference: every byte read once, by cat.
    QElapsedTimer reading;
    reading.start();
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                     QStringLiteral("find \"$0\" -name '*.json' -print0 | "
                                                    "xargs -0 cat"),
                                     folder});
    cat.waitForFinished(-1);
    const double readSeconds = secondsOf(reading);

    QElapsedTimer summarizing;
    summarizing.start();
    QProcess summarize;
    summarize.setStandardOutputFile(QProcess::nullDevice());
    summarize.start(QStringLiteral(ARCHVANE_CLI_PATH),
                    QStringList{QStringLiteral("summarize"), QStringLiteral("--format"),
                                QStringLiteral("json"), folder});
    summarize.waitForFinished(-1);
    const double summarizeSeconds = secondsOf(summarizing);
    struct rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage); // the larger child's peak: summarize, not cat

    std::printf("read every file (cat):  %.2f s\n", readSeconds);
    std::printf("summarize:              %.2f s (exit %d), ratio %.1f to the read\n",
                summarizeSeconds, summarize.exitCode(), summarizeSeconds / readSeconds);
    std::printf("summarize peak RSS:     %.0f MB (goal: flat in the number of reports)\n",
                usage.ru_maxrss / 1024.0);
    return summarize.exitCode();
}
