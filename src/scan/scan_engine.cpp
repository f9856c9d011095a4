/*
 * Runs one scan from the chosen options to a sorted result. Candidates are gathered first, so the
 * total is known before the first object is analysed; bundles then go through BundleInspections,
 * and formulae and components follow one by one on the calling thread. The phases share the set of
 * link-free paths already listed, so their order decides which of two candidates for the same
 * place is kept. A stop request ends the scan early with the items collected so far, sorted in the
 * same way.
 */
#include "scan/scan_engine.h"

#include "platform/strings.h"
#include "scan/bundle_inspections.h"
#include "scan/bundle_inspector.h"
#include "scan/component_item.h"
#include "scan/discovery.h"
#include "scan/package_scan.h"
#include "scan/rooted_path.h"

#include <QCollator>
#include <QSet>

#include <algorithm>
#include <thread>

namespace archvane {
namespace {

constexpr int kBundleReportStep = 5;
constexpr int kComponentReportStep = 10;

void addBundles(ScanCandidates &candidates, const ScanVolume &volume, const QStringList &folders,
                const QSet<QString> &extensions, ItemKind kind)
{
    for (const QString &folder : folders) {
        for (QByteArray &bundle :
             findBundles(volume, folder, extensions, &candidates.unreadableFolders))
            candidates.bundles.append({std::move(bundle), kind});
    }
}

// The lower rank is shown first. A value outside the enum ranks like unknown.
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

// The order in which candidates are appended matters later: a program found both as a command line
// tool and as a launch service is met first as the tool, and keeps that kind if an item comes of
// it.
ScanCandidates discoverCandidates(const ScanOptions &options, const ScanVolume &volume)
{
    const ScanLocations &locations = volume.locations();
    ScanCandidates candidates;
    if (options.includeApplications)
        addBundles(candidates, volume, applicationFolders(locations), applicationExtensions(),
                   ItemKind::application);
    if (options.includeSystemApps)
        addBundles(candidates, volume, systemApplicationFolders(locations), applicationExtensions(),
                   ItemKind::application);
    if (options.includeAudioPlugins)
        addBundles(candidates, volume, audioPluginFolders(locations), audioPluginExtensions(),
                   ItemKind::audioPlugin);
    if (options.includeExtensions)
        addBundles(candidates, volume, extensionFolders(locations), extensionBundleExtensions(),
                   ItemKind::systemExtension);
    if (options.includeCommandLineTools) {
        candidates.formulae = findIntelHomebrewKegs(volume, &candidates.unreadableFolders);
        for (const QString &folder : commandLineToolFolders(locations)) {
            for (QByteArray &tool :
                 listCommandLineTools(volume, folder, &candidates.unreadableFolders))
                candidates.components.append(
                    {std::move(tool), ItemKind::commandLineTool, std::nullopt});
        }
    }
    if (options.includeLaunchServices) {
        for (const LaunchServiceProgram &program :
             findLaunchServicePrograms(volume, &candidates.unreadableFolders))
            candidates.components.append({nativePath(program.path), program.kind, program.label});
    }
    return candidates;
}

int defaultBundleWorkers()
{
    // hardware_concurrency may return 0 when the number is not known; the lower bound makes that
    // one worker.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                      kMaxDefaultBundleWorkers);
}

void sortForDisplay(QList<ScanItem> &items)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Status outweighs the name: an incompatible Zeta (rank 0) comes before a native Alpha (rank
    // 3). Items equal in both keep the order in which they were found, because the sort is stable.
    std::stable_sort(items.begin(), items.end(), [&](const ScanItem &a, const ScanItem &b) {
        const int rankA = statusRank(a.status);
        const int rankB = statusRank(b.status);
        if (rankA != rankB)
            return rankA < rankB;
        return collator.compare(a.name, b.name) < 0;
    });
}

ScanResult ScanEngine::scan(const ScanOptions &options, const ScanLocations &locations,
                            std::stop_token stop, const ProgressCallback &progress,
                            const ObjectCallback &objectFinished, int bundleWorkers)
{
    // Given folders replace the other kinds of candidates: the include options, objectFinished and
    // bundleWorkers have no effect on this path.
    if (!options.folders.isEmpty())
        return scanFolders(options.folders, locations, std::move(stop), progress);
    const ScanVolume volume(locations);
    // Discovery always runs to its end; cancellation is seen between objects only.
    ScanCandidates candidates = discoverCandidates(options, volume);
    const int bundleCount = static_cast<int>(candidates.bundles.size());
    const int total =
        bundleCount + static_cast<int>(candidates.formulae.size() + candidates.components.size());
    const char *const bundlePhase = QT_TR_NOOP("Analysiere Programme …");
    const char *const componentPhase = QT_TR_NOOP("Analysiere Dienste & Tools …");

    ScanResult result;
    QSet<QByteArray> unreadableSeen;
    // Duplicates are told apart by native bytes, not by the displayed text, in which two different
    // paths that are no UTF-8 can look the same.
    const auto noteUnreadable = [&](const QByteArrayList &folders) {
        for (const QByteArray &folder : folders) {
            if (!unreadableSeen.contains(folder)) {
                unreadableSeen.insert(folder);
                result.unreadableFolders.append(displayPath(folder));
            }
        }
    };
    noteUnreadable(candidates.unreadableFolders);
    // Each item's link-resolved path below the scan root. A later candidate that leads to
    // the same place would be dropped from the results (the first one wins: bundles before
    // components, folders in list order), so it is passed over before anything of it is
    // read.
    QSet<QByteArray> listed;
    // A tool linked into a formula's keg is part of the formula's item.
    QSet<QByteArray> kegs;
    const auto notListed = [&](const QByteArray &path) {
        // kegs is filled only by the formula loop, so bundles are checked against listed alone.
        return !listed.contains(path) && (kegs.isEmpty() || !liesInKeg(path, kegs));
    };
    // Moves result out, so a call must be the last use of it; each caller returns at once.
    const auto finish = [&result]() {
        sortForDisplay(result.items);
        return std::move(result);
    };
    // The count runs on across the phases. With 12 bundles, 3 formulae and 8 components, the total
    // is 23 and reports come at 5 and 10, then at 20 and 23.
    const auto finishObject = [&](int completed, int step, const char *phase) {
        if (completed % step == 0 || completed == total)
            report(progress, phase, completed, total);
        if (objectFinished)
            objectFinished(completed);
        std::this_thread::yield(); // let the thread that applies the progress run
    };

    report(progress, bundlePhase, 0, total);
    int completed = 0;
    bool stopped = false;
    {
        // Items and progress are handed back in discovery order, so they are those of one
        // thread; after a stop nothing more is handed back (what other workers had started
        // is finished and dropped), as one thread would not have started it.
        BundleInspections inspections(volume, bundleCount, bundleWorkers);
        // Runs on the thread that called scan, so result and unreadableSeen need no lock. An
        // outcome without an item still raises the count, as the total was taken from all
        // candidates.
        const auto handBack = [&](BundleInspections::Outcome outcome) {
            if (outcome.item)
                result.items.append(std::move(*outcome.item));
            noteUnreadable(outcome.unreadableFolders);
            finishObject(++completed, kBundleReportStep, bundlePhase);
        };
        const auto handBackWhile = [&](auto &&next) {
            // The loop ends either because next has no outcome, with stopped false, or on a stop
            // request, with stopped true; the code after it relies on that difference.
            while (!(stopped = stop.stop_requested())) {
                auto outcome = next();
                if (!outcome)
                    return;
                handBack(std::move(*outcome));
            }
        };
        for (BundleCandidate &bundle : candidates.bundles) {
            if ((stopped = stop.stop_requested()))
                break;
            auto found = volume.find(bundle.path);
            // The key is copied before found is moved into the inspection. A bundle whose lookup
            // found nothing goes by its own path.
            const QByteArray key = found ? found->path : bundle.path;
            if (notListed(key)) {
                listed.insert(key);
                inspections.start(std::move(bundle), std::move(found));
            } else {
                inspections.skip();
            }
            // Handing back between starts lets progress move on before the last bundle has been
            // started.
            handBackWhile([&] { return inspections.nextIfReady(); });
            if (stopped)
                break;
        }
        if (!stopped)
            handBackWhile([&] { return inspections.next(); });
    }
    if (stopped)
        return finish();
    for (const HomebrewKeg &keg : candidates.formulae) {
        if (stop.stop_requested())
            return finish();
        QByteArrayList unreadable;
        // The keg is noted only when it gave an item; otherwise a tool inside it can still be
        // listed by itself. Unreadable folders are noted in both cases.
        if (auto item = formulaItem(volume, keg, &unreadable)) {
            kegs.insert(keg.path);
            listed.insert(keg.path);
            result.items.append(std::move(*item));
        }
        noteUnreadable(unreadable);
        finishObject(++completed, kComponentReportStep, componentPhase);
    }
    for (const ComponentCandidate &component : candidates.components) {
        if (stop.stop_requested())
            return finish();
        if (const auto file = volume.openFile(component.path, notListed)) {
            if (auto item =
                    makeComponentItem(component.path, component.kind, component.label, *file)) {
                // Unlike a bundle, a component is marked only once it has given an item, so a
                // later candidate for the same file gets its own try.
                listed.insert(file->path);
                result.items.append(std::move(*item));
            }
        }
        finishObject(++completed, kComponentReportStep, componentPhase);
    }
    // Reached only by a scan that ran through; a stopped one returns earlier without this phase.
    report(progress, QT_TR_NOOP("Fertig"), total, total);
    return finish();
}

} // namespace archvane
