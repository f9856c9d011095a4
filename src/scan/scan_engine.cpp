#include "scan/scan_engine.h"

#include "model/shared_values.h"
#include "model/status_order.h"
#include "platform/strings.h"
#include "scan/discovery.h"
#include "scan/homebrew.h"
#include "scan/object_inspections.h"
#include "scan/package_scan.h"
#include "scan/rooted_path.h"
#include "scan/split_volume.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>
#include <thread>

namespace archvane {
namespace {

constexpr int kBundleReportStep = 5;
constexpr int kComponentReportStep = 10;

// Each item below a home folder is that user's (the home's folder name).
void nameOwners(QList<ScanItem> &items, const QStringList &homes)
{
    for (const QString &home : homes) {
        const QString owner = home.mid(home.lastIndexOf(QLatin1Char('/')) + 1);
        for (ScanItem &item : items) {
            if (item.path.startsWith(home + QLatin1Char('/')))
                item.owner = owner;
        }
    }
}

void report(const ScanEngine::ProgressCallback &progress, const char *phase, int completed,
            int total)
{
    if (progress)
        progress(ScanProgress{phase, completed, total});
}

} // namespace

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
    std::stable_sort(items.begin(), items.end(), [&](const ScanItem &a, const ScanItem &b) {
        const int severityA = severity(a.status);
        const int severityB = severity(b.status);
        if (severityA != severityB)
            return severityA > severityB;
        return collator.compare(a.name, b.name) < 0;
    });
}

namespace {

const char *const kBundlePhase = QT_TR_NOOP("Analysiere Programme …");
const char *const kComponentPhase = QT_TR_NOOP("Analysiere Dienste & Tools …");

// The inspect phase: every candidate in discovery order (bundles, formulae, runtimes,
// components), each file opened once, on the workers of one ObjectInspections, so they stay
// busy from the first bundle to the last component. Whether an object is passed over is
// decided in that order on this thread before it is started, and items and progress are
// handed back in that order, so they are those of one thread.
class CandidateInspection {
public:
    CandidateInspection(const ScanVolume &volume, const ScanVolume *otherHalf,
                        const ScanCandidates &candidates, std::stop_token stop,
                        const ScanEngine::ProgressCallback &progress,
                        const ScanEngine::ObjectCallback &objectFinished, int workers)
        : m_volume(volume), m_otherHalf(otherHalf), m_stop(std::move(stop)), m_progress(progress),
          m_objectFinished(objectFinished),
          m_total(static_cast<int>(candidates.bundles.size() + candidates.formulae.size() +
                                   candidates.runtimes.size() + candidates.components.size())),
          m_inspections(volume, m_total, workers)
    {
        noteUnreadable(candidates.unreadableFolders);
    }

    int total() const { return m_total; }

    // False when a stop request ended it: nothing more is handed back then (what workers
    // had started is finished and dropped), as one thread would not have started it.
    bool inspectAll(ScanCandidates &candidates);

    ScanResult takeResult() { return std::move(m_result); }

private:
    // What a started object is, for when its outcome comes back.
    struct Started {
        enum Kind { bundle, formula, runtime, component } kind;
        QByteArray path;     // that becomes listed with an item (not for bundles: listed at once)
        QByteArrayList kegs; // the formula's or runtime's folders, for its tools
    };

    // Each returns false when a stop request ended it.
    bool startBundle(BundleCandidate &bundle);
    bool startFormula(const HomebrewKeg &keg);
    bool startRuntime(const RuntimeFolder &runtime);
    bool startComponent(const ComponentCandidate &component);
    void start(ObjectInspections::Object object, Started started);
    void skip(Started::Kind kind);
    // Hands back the outcomes that are ready, in order; with wait, every one started.
    bool handBack(bool wait);
    void take(ObjectInspections::Outcome outcome, Started started);

    void noteUnreadable(const QByteArrayList &folders)
    {
        for (const QByteArray &folder : folders) {
            if (!m_unreadableSeen.contains(folder)) {
                m_unreadableSeen.insert(folder);
                m_result.unreadableFolders.append(displayPath(folder));
            }
        }
    }
    // Whether an object at this link-resolved path is not an item yet: a later candidate
    // that leads to the same place would be dropped from the results (the first one wins:
    // bundles before components, folders in list order), so it is passed over before
    // anything of it is opened. A tool linked into a formula's keg is the formula's.
    bool notListed(const QByteArray &path) const
    {
        return !m_listed.contains(path) && (m_kegs.isEmpty() || !liesInKeg(path, m_kegs));
    }
    // Whether an object still being inspected may make path listed, or a keg that holds it,
    // when it comes back: the answer of notListed is only final once it is back.
    bool mayBeListedSoon(const QByteArray &path) const
    {
        return m_pendingPaths.contains(path) ||
               (!m_pendingKegs.isEmpty() && liesInKeg(path, m_pendingKegs));
    }
    void finishObject(Started::Kind kind)
    {
        const bool bundle = kind == Started::bundle;
        ++m_completed;
        const bool reported =
            m_completed % (bundle ? kBundleReportStep : kComponentReportStep) == 0 ||
            m_completed == m_total;
        if (reported)
            report(m_progress, bundle ? kBundlePhase : kComponentPhase, m_completed, m_total);
        if (m_objectFinished)
            m_objectFinished(m_completed);
        // Lets the thread that applies the progress run; after every object it would hand
        // this thread's core to a worker each time, and the workers wait for it.
        if (reported && m_progress)
            std::this_thread::yield();
    }

    const ScanVolume &m_volume;
    const ScanVolume *m_otherHalf; // of a split disk, else none
    const std::stop_token m_stop;
    const ScanEngine::ProgressCallback &m_progress;
    const ScanEngine::ObjectCallback &m_objectFinished;
    const int m_total;
    int m_completed = 0;
    ScanResult m_result;
    QSet<QByteArray> m_unreadableSeen;
    QSet<QByteArray> m_listed; // each item's link-resolved path below the scan root
    QSet<QByteArray> m_kegs;
    QSet<QByteArray> m_bundles;    // of the items: a service that runs a program in one is its
    std::deque<Started> m_started; // not handed back yet, in order
    // Their paths and kegs, each with how many of them name it.
    QHash<QByteArray, int> m_pendingPaths;
    QHash<QByteArray, int> m_pendingKegs;
    ObjectInspections m_inspections; // last: its workers stop before the rest goes
};

bool CandidateInspection::inspectAll(ScanCandidates &candidates)
{
    for (BundleCandidate &bundle : candidates.bundles) {
        if (!startBundle(bundle))
            return false;
    }
    for (const HomebrewKeg &keg : candidates.formulae) {
        if (!startFormula(keg))
            return false;
    }
    for (const RuntimeFolder &runtime : candidates.runtimes) {
        if (!startRuntime(runtime))
            return false;
    }
    for (const ComponentCandidate &component : candidates.components) {
        if (!startComponent(component))
            return false;
    }
    return handBack(true);
}

bool CandidateInspection::startBundle(BundleCandidate &bundle)
{
    if (m_stop.stop_requested())
        return false;
    // Bundles come first: what an earlier one leads to is listed the moment it starts.
    auto found = m_volume.find(bundle.path);
    const QByteArray key = found ? found->path : bundle.path;
    if (notListed(key)) {
        m_listed.insert(key);
        m_bundles.insert(key);
        start(ObjectInspections::Bundle{std::move(bundle), std::move(found)},
              {Started::bundle, {}, {}});
    } else {
        skip(Started::bundle);
    }
    return handBack(false);
}

bool CandidateInspection::startFormula(const HomebrewKeg &keg)
{
    if (m_stop.stop_requested())
        return false;
    QByteArrayList kegs = keg.leftovers; // a tool still linked into one is the formula's
    kegs.append(keg.path);
    start(ObjectInspections::Formula{keg}, {Started::formula, keg.path, std::move(kegs)});
    return handBack(false);
}

bool CandidateInspection::startRuntime(const RuntimeFolder &runtime)
{
    if (m_stop.stop_requested() || (m_pendingPaths.contains(runtime.path) && !handBack(true)))
        return false;
    // An environment inside a conda installation is an item of its own.
    if (m_listed.contains(runtime.path))
        skip(Started::runtime);
    else
        start(ObjectInspections::Runtime{runtime},
              {Started::runtime, runtime.path, {runtime.path}});
    return handBack(false);
}

bool CandidateInspection::startComponent(const ComponentCandidate &component)
{
    if (m_stop.stop_requested())
        return false;
    if (m_pendingPaths.contains(component.path) && !handBack(true))
        return false;
    // A path an item was made from already (two lists naming one program, or the target
    // of a link met before) is passed over without a lookup.
    if (m_listed.contains(component.path)) {
        skip(Started::component);
        return handBack(false);
    }
    const ScanVolume &volume = component.onOtherHalf && m_otherHalf ? *m_otherHalf : m_volume;
    // A launch service that starts a program inside a bundle of the results (an app's own
    // helper) is that bundle's; one inside any other bundle (an agent app somewhere in
    // /Library) is an item of its own. Every bundle has started by now.
    const bool ofBundles = component.kind == ItemKind::launchService;
    const auto wanted = [&](const QByteArray &path) {
        return notListed(path) && !(ofBundles && liesInKeg(path, m_bundles));
    };
    // A file its folder's listing showed: where it leads is known, the worker opens it.
    if (const QByteArray &path = component.linkFreePath; !path.isEmpty()) {
        if (mayBeListedSoon(path) && !handBack(true))
            return false;
        if (wanted(path))
            start(ObjectInspections::Component{component, &volume, std::nullopt},
                  {Started::component, path, {}});
        else
            skip(Started::component);
        return handBack(false);
    }
    bool stopped = false;
    auto file = volume.openFile(component.path, [&](const QByteArray &path) {
        if (mayBeListedSoon(path) && !handBack(true))
            stopped = true;
        return !stopped && wanted(path);
    });
    if (stopped)
        return false;
    if (file && file->file) {
        QByteArray path = file->path;
        start(ObjectInspections::Component{component, &volume, std::move(*file)},
              {Started::component, std::move(path), {}});
    } else {
        skip(Started::component);
    }
    return handBack(false);
}

void CandidateInspection::start(ObjectInspections::Object object, Started started)
{
    if (!started.path.isEmpty())
        ++m_pendingPaths[started.path];
    for (const QByteArray &keg : std::as_const(started.kegs))
        ++m_pendingKegs[keg];
    m_started.push_back(std::move(started));
    m_inspections.start(std::move(object));
}

void CandidateInspection::skip(Started::Kind kind)
{
    m_started.push_back({kind, {}, {}});
    m_inspections.skip();
}

bool CandidateInspection::handBack(bool wait)
{
    while (!m_started.empty()) {
        if (m_stop.stop_requested())
            return false;
        auto outcome = wait ? m_inspections.next() : m_inspections.nextIfReady();
        if (!outcome)
            return true;
        Started started = std::move(m_started.front());
        m_started.pop_front();
        take(std::move(*outcome), std::move(started));
    }
    return true;
}

void CandidateInspection::take(ObjectInspections::Outcome outcome, Started started)
{
    const auto settle = [](QHash<QByteArray, int> &pending, const QByteArray &path) {
        const auto entry = pending.find(path);
        if (--*entry == 0)
            pending.erase(entry);
    };
    if (!started.path.isEmpty())
        settle(m_pendingPaths, started.path);
    for (const QByteArray &keg : std::as_const(started.kegs))
        settle(m_pendingKegs, keg);
    if (outcome.item) {
        // A tool linked into a formula's keg or into a runtime (python3 in /usr/local/bin)
        // is that item's.
        for (const QByteArray &keg : std::as_const(started.kegs))
            m_kegs.insert(keg);
        if (!started.path.isEmpty())
            m_listed.insert(started.path);
        m_result.items.append(std::move(*outcome.item));
    }
    noteUnreadable(outcome.unreadableFolders);
    m_result.damagedFiles.append(std::move(outcome.damagedFiles));
    finishObject(started.kind);
}

// The scan of one volume; on a half of a split disk, otherHalf is the other half.
ScanResult scanVolume(const ScanOptions &options, const ScanVolume &volume,
                      const ScanVolume *otherHalf, std::stop_token stop,
                      const ScanEngine::ProgressCallback &progress,
                      const ScanEngine::ObjectCallback &objectFinished, int bundleWorkers)
{
    // Discover: always runs to its end; a stop request is seen between objects only.
    ScanCandidates candidates = discoverCandidates(options, volume, otherHalf, bundleWorkers);
    // Inspect.
    CandidateInspection inspection(volume, otherHalf, candidates, std::move(stop), progress,
                                   objectFinished, bundleWorkers);
    report(progress, kBundlePhase, 0, inspection.total());
    const bool finished = inspection.inspectAll(candidates);
    if (finished)
        report(progress, QT_TR_NOOP("Fertig"), inspection.total(), inspection.total());
    // Assemble.
    ScanResult result = inspection.takeResult();
    nameOwners(result.items, homeFolders(volume.locations()));
    sortForDisplay(result.items);
    return result;
}

// The folders of a folder scan on a split disk, each walked on the half that holds it
// (/Library, /Applications and the homes are on the Data volume, /usr/libexec on the System
// volume); one result, sorted as a whole.
ScanResult scanFoldersOfBothHalves(const QStringList &folders, const ScanLocations &locations,
                                   std::stop_token stop,
                                   const ScanEngine::ProgressCallback &progress, int workers)
{
    const ScanLocations system = systemHalfOf(locations);
    const ScanLocations data = dataHalfOf(locations);
    QStringList onSystem;
    QStringList onData;
    for (const QString &folder : folders)
        (halfHolding(locations, folder).root == data.root ? onData : onSystem).append(folder);
    ScanResult result;
    for (const auto &[half, ofHalf] : {std::pair{&system, &onSystem}, std::pair{&data, &onData}}) {
        if (ofHalf->isEmpty())
            continue;
        ScanResult scanned = scanFolders(*ofHalf, *half, stop, progress, workers);
        result.items.append(std::move(scanned.items));
        result.unreadableFolders.append(std::move(scanned.unreadableFolders));
        result.damagedFiles.append(std::move(scanned.damagedFiles));
        result.unreadFiles.append(std::move(scanned.unreadFiles));
    }
    sortForDisplay(result.items);
    return result;
}

ScanResult scanLocations(const ScanOptions &options, const ScanLocations &locations,
                         std::stop_token stop, const ScanEngine::ProgressCallback &progress,
                         const ScanEngine::ObjectCallback &objectFinished, int bundleWorkers)
{
    if (!options.folders.isEmpty() && !locations.dataRoot)
        return scanFolders(options.folders, locations, std::move(stop), progress, bundleWorkers);
    if (!options.folders.isEmpty())
        return scanFoldersOfBothHalves(options.folders, locations, std::move(stop), progress,
                                       bundleWorkers);
    if (!locations.dataRoot) {
        const ScanVolume volume(locations);
        ScanResult result = scanVolume(options, volume, nullptr, std::move(stop), progress,
                                       objectFinished, bundleWorkers);
        result.unreadFiles = volume.unreadFiles();
        return result;
    }
    // A split disk: each half is a volume of its own, looked up from its own root; the
    // users' homes are on the Data volume.
    const ScanVolume system(systemHalfOf(locations));
    const ScanVolume data(dataHalfOf(locations));
    ScanResult result =
        scanVolume(options, system, &data, stop, progress, objectFinished, bundleWorkers);
    ScanResult dataResult =
        scanVolume(options, data, &system, stop, progress, objectFinished, bundleWorkers);
    // A program one half's launch service found on the other half may be an item of that
    // half's own scan too: the first one wins, as within one volume.
    QSet<QString> paths;
    for (const ScanItem &item : result.items)
        paths.insert(item.path);
    for (ScanItem &item : dataResult.items) {
        if (!paths.contains(item.path))
            result.items.append(std::move(item));
    }
    result.unreadableFolders.append(std::move(dataResult.unreadableFolders));
    result.damagedFiles.append(std::move(dataResult.damagedFiles));
    result.unreadFiles = system.unreadFiles() + data.unreadFiles();
    sortForDisplay(result.items);
    return result;
}

} // namespace

namespace ScanEngine {

ScanResult scan(const ScanOptions &options, const ScanLocations &locations, std::stop_token stop,
                const ProgressCallback &progress, const ObjectCallback &objectFinished,
                int bundleWorkers)
{
    ScanResult result =
        scanLocations(options, locations, std::move(stop), progress, objectFinished, bundleWorkers);
    // Each item's texts were read from its own files: a maker's name is held once from here.
    shareRepeatedValues(result.items);
    return result;
}

} // namespace ScanEngine

} // namespace archvane
