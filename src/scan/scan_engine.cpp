#include "scan/scan_engine.h"

#include "platform/strings.h"
#include "scan/bundle_inspector.h"
#include "scan/component_item.h"
#include "scan/discovery.h"
#include "scan/rooted_path.h"

#include <QCollator>
#include <QSet>

#include <algorithm>
#include <thread>

namespace archvane {
namespace {

constexpr int kBundleReportStep = 5;
constexpr int kComponentReportStep = 10;

void addBundles(ScanCandidates &candidates, const QStringList &folders,
                const QSet<QString> &extensions, ItemKind kind)
{
    for (const QString &folder : folders) {
        for (const QString &bundle : findBundles(folder, extensions))
            candidates.bundles.append({bundle, kind});
    }
}

int statusRank(CompatibilityStatus status)
{
    switch (status) {
    case CompatibilityStatus::incompatible:
        return 0;
    case CompatibilityStatus::needsRosetta:
        return 1;
    case CompatibilityStatus::unknown:
        return 2;
    case CompatibilityStatus::native:
        return 3;
    }
    return 2;
}

void report(const ScanEngine::ProgressCallback &progress, const char *phase, int completed,
            int total)
{
    if (progress)
        progress(ScanProgress{localized(phase), completed, total});
}

} // namespace

ScanCandidates discoverCandidates(const ScanOptions &options, const ScanLocations &locations)
{
    ScanCandidates candidates;
    if (options.includeApplications)
        addBundles(candidates, applicationFolders(locations), applicationExtensions(),
                   ItemKind::application);
    if (options.includeSystemApps)
        addBundles(candidates, systemApplicationFolders(locations), applicationExtensions(),
                   ItemKind::application);
    if (options.includeAudioPlugins)
        addBundles(candidates, audioPluginFolders(locations), audioPluginExtensions(),
                   ItemKind::audioPlugin);
    if (options.includeExtensions)
        addBundles(candidates, extensionFolders(locations), extensionBundleExtensions(),
                   ItemKind::systemExtension);
    if (options.includeCommandLineTools) {
        for (const QString &folder : commandLineToolFolders(locations)) {
            for (const QString &tool : listCommandLineTools(folder))
                candidates.components.append({tool, ItemKind::commandLineTool, std::nullopt});
        }
    }
    if (options.includeLaunchServices) {
        for (const LaunchServiceProgram &program : findLaunchServicePrograms(locations))
            candidates.components.append({program.path, program.kind, program.label});
    }
    return candidates;
}

void sortForDisplay(QList<ScanItem> &items)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&](const ScanItem &a, const ScanItem &b) {
        const int rankA = statusRank(a.status);
        const int rankB = statusRank(b.status);
        if (rankA != rankB)
            return rankA < rankB;
        return collator.compare(a.name, b.name) < 0;
    });
}

QList<ScanItem> ScanEngine::scan(const ScanOptions &options, const ScanLocations &locations,
                                 std::stop_token stop, const ProgressCallback &progress)
{
    return scan(options, locations, std::move(stop), progress, {});
}

QList<ScanItem> ScanEngine::scan(const ScanOptions &options, const ScanLocations &locations,
                                 std::stop_token stop, const ProgressCallback &progress,
                                 const ObjectCallback &objectFinished)
{
    // Discovery always runs to its end; cancellation is seen between objects only.
    const ScanCandidates candidates = discoverCandidates(options, locations);
    const int bundleCount = static_cast<int>(candidates.bundles.size());
    const int total = bundleCount + static_cast<int>(candidates.components.size());
    const char *const bundlePhase = QT_TR_NOOP("Analysiere Programme …");
    const char *const componentPhase = QT_TR_NOOP("Analysiere Dienste & Tools …");

    QList<ScanItem> results;
    // Each item's link-resolved path below the scan root. A later candidate that leads to
    // the same place would be dropped from the results (the first one wins: bundles before
    // components, folders in list order), so it is passed over before anything of it is
    // opened.
    QSet<QString> listed;
    const auto notListed = [&listed](const QString &path) { return !listed.contains(path); };
    const auto finish = [&results]() {
        sortForDisplay(results);
        return std::move(results);
    };
    const auto finishObject = [&](int completed, int step, const char *phase) {
        if (completed % step == 0 || completed == total)
            report(progress, phase, completed, total);
        if (objectFinished)
            objectFinished(completed);
        std::this_thread::yield(); // let the thread that applies the progress run
    };

    report(progress, bundlePhase, 0, total);
    int completed = 0;
    for (const BundleCandidate &bundle : candidates.bundles) {
        if (stop.stop_requested())
            return finish();
        const auto location = resolveBelowRoot(bundle.path, locations);
        if (const QString key = location.value_or(bundle.path); notListed(key)) {
            listed.insert(key);
            results.append(
                inspectBundle(resolveBundle(bundle.path, location, locations), bundle.kind));
        }
        finishObject(++completed, kBundleReportStep, bundlePhase);
    }
    for (const ComponentCandidate &component : candidates.components) {
        if (stop.stop_requested())
            return finish();
        if (const auto file = openBelowRoot(component.path, locations, notListed)) {
            if (auto item =
                    makeComponentItem(component.path, component.kind, component.label, *file)) {
                listed.insert(file->path);
                results.append(std::move(*item));
            }
        }
        finishObject(++completed, kComponentReportStep, componentPhase);
    }
    report(progress, QT_TR_NOOP("Fertig"), total, total);
    return finish();
}

} // namespace archvane
