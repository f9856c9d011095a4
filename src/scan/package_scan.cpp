#include "scan/package_scan.h"

#include "model/location_groups.h"
#include "model/status_order.h"
#include "platform/folder_walk.h"
#include "platform/strings.h"
#include "scan/bundle_inspector.h"
#include "scan/discovery.h"
#include "scan/homebrew.h"
#include "scan/macho_reader.h"
#include "scan/rooted_path.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

namespace archvane {
namespace {

constexpr int kFileReportStep = 100;

QByteArrayView nameOf(QByteArrayView path) { return path.sliced(path.lastIndexOf('/') + 1); }
QByteArray parentOf(const QByteArray &path) { return path.left(path.lastIndexOf('/')); }

bool hasSuffix(QByteArrayView name, QByteArrayView suffix)
{
    return name.size() > suffix.size() && QByteArrayView(name)
                                                  .sliced(name.size() - suffix.size())
                                                  .compare(suffix, Qt::CaseInsensitive) == 0;
}

// Folders a package can be told by, as a walk meets their marks (paths below the walked
// folder, "" for the folder itself).
struct PackageMarks {
    QSet<QByteArray> packageJsonFolders;
    QHash<QByteArray, QByteArray> gemspecs;          // folder -> its first .gemspec
    QSet<QByteArray> bundles;                        // folders with a bundle's extension
    QHash<QByteArray, QByteArrayList> pythonRecords; // library folder -> .dist-info / .egg-info
};

// Extensions of the folders that are bundles: those discovery knows, and the ones that
// live inside other bundles.
bool isBundleFolder(QByteArrayView name)
{
    static const QSet<QString> more{QStringLiteral("framework"), QStringLiteral("appex"),
                                    QStringLiteral("xpc"), QStringLiteral("kext")};
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0)
        return false;
    const QString text = QString::fromUtf8(name);
    return bundleKindOf(text) != ItemKind::other ||
           more.contains(QString::fromUtf8(name.sliced(dot + 1)).toLower());
}

QByteArray withoutExtension(QByteArrayView name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return (dot > 0 ? name.first(dot) : name).toByteArray();
}

// What a walk of one folder found, in the order of a walk on one thread.
struct FolderFindings {
    PackageMarks marks;
    QList<FoundMachOFile> machOFiles;
    QByteArrayList unreadable;
    QList<DamagedMachOFile> damaged;
    int files = 0;   // regular files
    qint64 size = 0; // of the regular files, in bytes
};

template <typename T> using Ordered = std::vector<std::pair<fs::WalkOrder, T>>;

// What one thread of a walk found, each with where the walk met it.
struct ThreadFindings {
    PackageMarks marks;
    Ordered<FoundMachOFile> machOFiles;
    Ordered<QByteArray> unreadable;
    Ordered<DamagedMachOFile> damaged;
};

// The lists of every thread as one, in the order of the walk.
template <typename T>
QList<T> inWalkOrder(std::vector<ThreadFindings> &threads, Ordered<T> ThreadFindings::*list)
{
    Ordered<T> all;
    for (ThreadFindings &thread : threads)
        std::move((thread.*list).begin(), (thread.*list).end(), std::back_inserter(all));
    std::stable_sort(all.begin(), all.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<T> ordered;
    ordered.reserve(static_cast<qsizetype>(all.size()));
    for (auto &[order, value] : all)
        ordered.append(std::move(value));
    return ordered;
}

// A folder's marks are noted by the one thread that lists it, so no two threads note the
// same folder: the threads' marks simply add up.
void addMarks(PackageMarks &to, PackageMarks &&from)
{
    to.packageJsonFolders.unite(from.packageJsonFolders);
    to.bundles.unite(from.bundles);
    for (auto it = from.gemspecs.cbegin(); it != from.gemspecs.cend(); ++it)
        to.gemspecs.insert(it.key(), it.value());
    for (auto it = from.pythonRecords.begin(); it != from.pythonRecords.end(); ++it)
        to.pythonRecords[it.key()].append(std::move(it.value()));
}

// Tests every regular file below the open folder at path for Mach-O as the walk meets it
// (its inode still at hand), on threads threads at once (several folders at a time), and
// notes the marks of packages on the way. onFiles, when given, is called after each regular
// file on the thread that met it, with the number met so far by all threads (each number
// once). The folder excluded (relative to path, when given) is not entered.
FolderFindings walkFiles(const fs::FolderHandle &folder, const QByteArray &path, int threads,
                         const std::stop_token &stop,
                         const std::function<void(int files)> &onFiles = {},
                         const std::optional<QByteArray> &excluded = std::nullopt)
{
    std::vector<ThreadFindings> found(static_cast<std::size_t>(std::max(threads, 1)));
    std::atomic<int> files{0};
    std::atomic<qint64> size{0};
    const auto visit = [&](const fs::WalkEntry &entry, int thread) {
        if (stop.stop_requested())
            return fs::WalkAction::Stop;
        ThreadFindings &mine = found[static_cast<std::size_t>(thread)];
        PackageMarks &marks = mine.marks;
        const QByteArrayView name = entry.name();
        const auto parent = [&] {
            const QByteArrayView relative = entry.relativePath();
            return relative.first(std::max<qsizetype>(relative.lastIndexOf('/'), 0)).toByteArray();
        };
        if (entry.type() == fs::EntryType::folder) {
            if (name == ".git" || (excluded && entry.relativePath() == *excluded))
                return fs::WalkAction::SkipDescendants; // .git: history, not code that runs
            if (hasSuffix(name, ".dist-info") || hasSuffix(name, ".egg-info")) {
                marks.pythonRecords[parent()].append(entry.relativePath().toByteArray());
                return fs::WalkAction::SkipDescendants;
            }
            if (isBundleFolder(name))
                marks.bundles.insert(entry.relativePath().toByteArray());
            return fs::WalkAction::Continue;
        }
        if (entry.type() != fs::EntryType::regularFile)
            return fs::WalkAction::Continue; // links are not followed, FIFOs not read
        if (name == "package.json")
            marks.packageJsonFolders.insert(parent());
        else if (hasSuffix(name, ".gemspec") && !marks.gemspecs.contains(parent()))
            marks.gemspecs.insert(parent(), entry.relativePath().toByteArray());
        else if (hasSuffix(name, ".egg-info"))
            marks.pythonRecords[parent()].append(entry.relativePath().toByteArray());
        // Most files are no Mach-O: their first bytes tell, before anything else is asked.
        if (const auto file = entry.openFileStartingAs(4, [](QByteArrayView first) {
                return hasMachOMagic(QByteArray::fromRawData(first.data(), first.size()));
            })) {
            if (auto inspection = inspectFile(*file)) {
                QByteArray filePath = path + '/' + entry.relativePath().toByteArray();
                if (inspection->damage)
                    mine.damaged.emplace_back(entry.order(), DamagedMachOFile{displayPath(filePath),
                                                                              *inspection->damage});
                else
                    mine.machOFiles.emplace_back(
                        entry.order(), FoundMachOFile{std::move(filePath), std::move(*inspection)});
            }
        }
        if (const struct stat *info = entry.info())
            size.fetch_add(static_cast<qint64>(info->st_size), std::memory_order_relaxed);
        const int seen = files.fetch_add(1, std::memory_order_relaxed) + 1;
        if (onFiles)
            onFiles(seen);
        return fs::WalkAction::Continue;
    };
    const auto unreadable = [&](QByteArrayView relative, int, const fs::WalkOrder &order,
                                int thread) {
        found[static_cast<std::size_t>(thread)].unreadable.emplace_back(
            order, relative.isEmpty() ? path : path + '/' + relative.toByteArray());
    };
    fs::walkFolderShared(folder, threads, visit, unreadable, fs::HiddenEntries::visit);

    FolderFindings findings;
    for (ThreadFindings &thread : found)
        addMarks(findings.marks, std::move(thread.marks));
    findings.machOFiles = inWalkOrder(found, &ThreadFindings::machOFiles);
    findings.unreadable = inWalkOrder(found, &ThreadFindings::unreadable);
    findings.damaged = inWalkOrder(found, &ThreadFindings::damaged);
    findings.files = files.load();
    findings.size = size.load();
    return findings;
}

// Where a file's package lies (below the walked folder), how it is named, and what makes
// it one.
struct PackagePlace {
    enum Source { npm, gem, bundle, python, formula, plainFolder };
    QByteArray folder; // the item's path; the files are listed relative to it
    QByteArray key;    // tells two packages in one folder apart (Python's top-level files)
    Source source = plainFolder;
    QByteArray metadata; // the file (or record folder) that names it
};

QByteArray joined(const QByteArray &folder, const char *name)
{
    return folder.isEmpty() ? QByteArray(name) : folder + '/' + name;
}

// Python: "numfast-1.26.0.dist-info" is numfast, and so is a module folder "numfast".
QString normalizedPythonName(QByteArrayView name)
{
    QString text = QString::fromUtf8(name).toLower();
    text.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
    return text;
}

class PackageFinder {
public:
    // files: the paths (below the walked folder) whose packages will be asked for.
    PackageFinder(const fs::FolderHandle &top, const PackageMarks &marks,
                  const QByteArrayList &files)
        : m_top(top), m_marks(marks)
    {
        // A record can list millions of names; only the entries of a library folder that
        // lead to these files are worth keeping from it.
        if (m_marks.pythonRecords.isEmpty())
            return;
        for (const QByteArray &file : files) {
            for (qsizetype start = 0;;) {
                const qsizetype slash = file.indexOf('/', start);
                const QByteArray folder = file.first(std::max<qsizetype>(start - 1, 0));
                if (m_marks.pythonRecords.contains(folder))
                    m_wantedNames[folder].insert(QString::fromUtf8(QByteArrayView(file).sliced(
                        start, (slash < 0 ? file.size() : slash) - start)));
                if (slash < 0)
                    break;
                start = slash + 1;
            }
        }
    }

    // The nearest package of file (a path below the walked folder).
    PackagePlace placeOf(const QByteArray &file)
    {
        const bool nested = file.contains('/');
        const QByteArray folder = nested ? parentOf(file) : QByteArray();
        if (auto place = packageAt(folder, file, true))
            return *place;
        if (nested) {
            if (auto place = packageHolding(folder))
                return *place;
        }
        return {folder, folder, PackagePlace::plainFolder, {}};
    }

private:
    // child: what folder holds on the way to the file (the file itself, or a folder).
    std::optional<PackagePlace> packageAt(const QByteArray &folder, const QByteArray &child,
                                          bool childIsFile)
    {
        if (m_marks.packageJsonFolders.contains(folder))
            return PackagePlace{folder, folder, PackagePlace::npm, joined(folder, "package.json")};
        if (const auto gemspec = m_marks.gemspecs.constFind(folder);
            gemspec != m_marks.gemspecs.cend())
            return PackagePlace{folder, folder, PackagePlace::gem, *gemspec};
        if (const QByteArray installed = installedGemspec(folder); !installed.isEmpty())
            return PackagePlace{folder, folder, PackagePlace::gem, installed};
        if (m_marks.bundles.contains(folder))
            return PackagePlace{folder, folder, PackagePlace::bundle, folder};
        if (const auto records = m_marks.pythonRecords.constFind(folder);
            records != m_marks.pythonRecords.cend()) {
            if (const auto record = recordClaiming(folder, *records, nameOf(child))) {
                // A top-level module file (_cffi.so) is listed relative to its library folder.
                return PackagePlace{childIsFile ? folder : child, *record, PackagePlace::python,
                                    *record};
            }
        }
        return std::nullopt;
    }

    // The nearest package above the files of folder (below the walked folder). Climbs only
    // to the nearest folder already answered and notes the answer for the folders on the
    // way: the files of a tree thousands of folders deep do not each climb the whole way.
    std::optional<PackagePlace> packageHolding(const QByteArray &folder)
    {
        QByteArrayList climbed;
        std::optional<PackagePlace> place;
        for (QByteArray child = folder;;) {
            if (const auto known = m_holding.constFind(child); known != m_holding.cend()) {
                place = *known;
                break;
            }
            climbed.append(child);
            const bool nested = child.contains('/');
            const QByteArray parent = nested ? parentOf(child) : QByteArray();
            place = packageAt(parent, child, false);
            if (place || !nested)
                break;
            child = parent;
        }
        for (const QByteArray &below : climbed)
            m_holding.insert(below, place);
        return place;
    }

    // An installed gem (gems/nokolite-1.15.0) is described by
    // specifications/nokolite-1.15.0.gemspec beside its gems folder.
    QByteArray installedGemspec(const QByteArray &folder)
    {
        if (!folder.contains('/'))
            return {};
        const QByteArray gems = parentOf(folder);
        if (nameOf(gems) != "gems")
            return {};
        const QByteArray base = gems.contains('/') ? parentOf(gems) + '/' : QByteArray();
        const QByteArray spec =
            base + "specifications/" + nameOf(folder).toByteArray() + ".gemspec";
        auto known = m_installedGemspecs.constFind(spec);
        if (known == m_installedGemspecs.cend()) {
            const auto found = m_top.findLinkFree(spec);
            known = m_installedGemspecs.insert(spec, found && S_ISREG(found->info.st_mode));
        }
        return *known ? spec : QByteArray();
    }

    // The records of one library folder by what they claim, each name leading to the first
    // record (in the order met) that lists it or that it names.
    struct RecordIndex {
        QHash<QString, qsizetype> listed; // top-level names from top_level.txt and RECORD
        QHash<QString, qsizetype> named;  // "numfast" of numfast-1.26.0.dist-info
    };

    // The first record of the library folder that claims its top-level entry: one that lists
    // it, or one named like it. The index is made once per folder: a site-packages of
    // thousands of records is not searched again for every file.
    std::optional<QByteArray> recordClaiming(const QByteArray &folder,
                                             const QByteArrayList &records, QByteArrayView topLevel)
    {
        auto index = m_recordIndexes.constFind(folder);
        if (index == m_recordIndexes.cend())
            index = m_recordIndexes.insert(folder, indexOf(records, m_wantedNames.value(folder)));
        const qsizetype dot = topLevel.indexOf('.');
        const qsizetype none = records.size();
        const qsizetype first =
            std::min(index->listed.value(QString::fromUtf8(topLevel), none),
                     index->named.value(
                         normalizedPythonName(dot < 0 ? topLevel : topLevel.first(dot)), none));
        return first < none ? std::optional(records[first]) : std::nullopt;
    }

    RecordIndex indexOf(const QByteArrayList &records, const QSet<QString> &wanted)
    {
        RecordIndex index;
        const auto keepFirst = [](QHash<QString, qsizetype> &names, const QString &name,
                                  qsizetype record) {
            if (!names.contains(name))
                names.insert(name, record);
        };
        for (qsizetype i = 0; i < records.size(); ++i) {
            for (const QString &name :
                 pythonTopLevelNames(m_top, records[i], wanted, &m_recordAnswers))
                keepFirst(index.listed, name, i);
            const QByteArrayView recordName = nameOf(records[i]);
            const qsizetype dash = recordName.indexOf('-');
            keepFirst(index.named,
                      normalizedPythonName(dash < 0 ? recordName : recordName.first(dash)), i);
        }
        return index;
    }

    const fs::FolderHandle &m_top;
    const PackageMarks &m_marks;
    QHash<QByteArray, QSet<QString>> m_wantedNames; // by library folder
    QHash<QByteArray, RecordIndex> m_recordIndexes; // by library folder
    RecordAnswers m_recordAnswers; // a record hard-linked into several folders is read once
    QHash<QByteArray, std::optional<PackagePlace>> m_holding; // see packageHolding
    QHash<QByteArray, bool> m_installedGemspecs;
};

// Folders that hold code of any maker: their name says nothing of whose it is.
bool isGenericCodeFolder(QByteArrayView name)
{
    static const QSet<QByteArray> generic{"bin", "sbin", "lib", "lib32", "lib64", "libexec"};
    return generic.contains(name.toByteArray().toLower());
}

// Folders whose name is no package's: generic code folders, and hidden ones, where a package
// keeps what it bundles (numpy/.dylibs).
bool namesNoPackage(QByteArrayView name)
{
    return name.startsWith('.') || isGenericCodeFolder(name);
}

// The name of a package known by nothing but its folder (absolute, link-free, below
// volumeRoot). A folder whose name is no package's is named after what holds it: the
// formula of the Homebrew keg it lies in, else the nearest folder above it on the volume
// whose name is one (its own name when there is none).
PackageIdentity folderIdentity(const QByteArray &folder, const QByteArray &volumeRoot)
{
    const QByteArrayView own = nameOf(folder);
    if (!namesNoPackage(own))
        return {displayPath(own), std::nullopt, std::nullopt};
    const QByteArray onVolume =
        volumeRoot == "/" ? folder.mid(1) : pathBelow(folder, volumeRoot).value_or(QByteArray());
    if (const auto keg = kegOfPath(onVolume))
        return formulaIdentity(*keg);
    for (qsizetype end = onVolume.lastIndexOf('/'); end > 0;
         end = onVolume.lastIndexOf('/', end - 1)) {
        const QByteArrayView above = nameOf(QByteArrayView(onVolume).first(end));
        if (!namesNoPackage(above))
            return {displayPath(above), std::nullopt, std::nullopt};
    }
    return {displayPath(own), std::nullopt, std::nullopt};
}

// The install prefixes of the scanned system, as it names them (/usr/local, /opt/homebrew,
// ~/.local): the folders that hold the command-line tool folders a scan of the Mac lists.
QSet<QString> installPrefixes(const ScanLocations &locations)
{
    QSet<QString> prefixes;
    const auto home = locations.homeFolder();
    for (const LocationGroup &group : locationGroups()) {
        if (group.discovery != LocationDiscovery::tools)
            continue;
        for (const LocationFolder &folder : group.folders) {
            const QString path =
                folder.base == LocationFolder::system ? QString::fromUtf8(folder.path)
                : home ? locations.onSystem(*home + u'/' + QString::fromUtf8(folder.path))
                       : QString();
            if (!path.isEmpty())
                prefixes.insert(path.left(path.lastIndexOf(u'/')));
        }
    }
    return prefixes;
}

// Where a file of the walk at topPath belongs before any mark inside is asked (file and
// topPath absolute, link-free): everything in a Homebrew keg at or below the walked folder
// is the formula's, as a scan of the Mac has it; a program right in a generic code folder
// of an install prefix (/usr/local/bin/wget, /usr/local/libexec/backupd) or of the system's
// own (/usr/libexec/rosetta-helper, /bin/ls) sits among those of many makers, so it is a
// package of its own, named after the file as a scan of the Mac names a command-line tool.
std::optional<PackagePlace> placeByLocation(const QByteArray &file, const QByteArray &topPath,
                                            const QSet<QString> &prefixes,
                                            const ScanLocations &locations)
{
    const QByteArray folder = parentOf(file);
    const auto relativeToTop = [&topPath](const QByteArray &path) {
        return path == topPath ? QByteArray() : pathBelow(path, topPath).value_or(QByteArray());
    };
    if (file.contains("/Cellar/")) {
        if (const auto keg = kegOfPath(folder);
            keg && (keg->path == topPath || pathBelow(keg->path, topPath))) {
            const QByteArray kegFolder = relativeToTop(keg->path);
            return PackagePlace{kegFolder, kegFolder, PackagePlace::formula, {}};
        }
    }
    static const QSet<QString> kSystemPrefixes{QStringLiteral("/"), QStringLiteral("/usr")};
    const QString prefix = locations.onSystem(displayPath(parentOf(folder)));
    if (isGenericCodeFolder(nameOf(folder)) &&
        (prefixes.contains(prefix) || kSystemPrefixes.contains(prefix))) {
        const QByteArray own = relativeToTop(file);
        return PackagePlace{own, own, PackagePlace::plainFolder, {}};
    }
    return std::nullopt;
}

PackageIdentity identityOf(const fs::FolderHandle &top, const QByteArray &topPath,
                           const QByteArray &volumeRoot, const PackagePlace &place)
{
    std::optional<PackageIdentity> identity;
    switch (place.source) {
    case PackagePlace::npm:
        identity = readPackageJson(top, place.metadata);
        break;
    case PackagePlace::gem:
        identity = readGemspec(top, place.metadata);
        break;
    case PackagePlace::bundle:
        identity = readBundleIdentity(top, place.metadata);
        break;
    case PackagePlace::python:
        if (hasSuffix(place.metadata, ".dist-info"))
            identity = readPythonMetadata(top, QByteArray(place.metadata + "/METADATA"));
        else // an .egg-info folder holds its PKG-INFO, an .egg-info file is one
            identity = readPythonMetadata(top, QByteArray(place.metadata + "/PKG-INFO"));
        if (!identity && !hasSuffix(place.metadata, ".dist-info"))
            identity = readPythonMetadata(top, place.metadata);
        break;
    case PackagePlace::formula:
    case PackagePlace::plainFolder:
        break;
    }
    if (identity)
        return *identity;
    const QByteArray folder = place.folder.isEmpty() ? topPath : topPath + '/' + place.folder;
    if (place.source == PackagePlace::formula)
        return formulaIdentity(*kegOfPath(folder));
    // A bundle without a property list is named as the scan names it: without its extension.
    if (place.source == PackagePlace::bundle)
        return {displayPath(withoutExtension(nameOf(folder))), std::nullopt, std::nullopt};
    return folderIdentity(folder, volumeRoot);
}

// The items of kegs as a scan of the Mac shows formulae: the keg in use of each formula
// with the versions of the others listed, and an older keg folded into it when the scan has
// that one too (the older is shown only when it was scanned alone).
void foldFormulaKegs(const ScanVolume &volume, QList<ScanItem> &items,
                     const std::vector<std::pair<qsizetype, HomebrewKeg>> &kegItems)
{
    QSet<QByteArray> scanned;
    for (const auto &[index, keg] : kegItems)
        scanned.insert(keg.path);
    QList<qsizetype> folded;
    for (const auto &[index, keg] : kegItems) {
        const auto formula = formulaOfKeg(volume, keg);
        if (formula && formula->path != keg.path && scanned.contains(formula->path))
            folded.append(index);
        else
            describeAsFormula(items[index], formula && formula->path == keg.path ? *formula : keg);
    }
    std::sort(folded.begin(), folded.end());
    for (auto index = folded.crbegin(); index != folded.crend(); ++index)
        items.removeAt(*index);
}

void report(const ScanProgressCallback &progress, const char *phase, int completed, int total)
{
    if (progress)
        progress(ScanProgress{phase, completed, total});
}

} // namespace

bool isBundleFolder(const ScanVolume &volume, const QByteArray &path)
{
    return isBundleFolder(nameOf(path)) ||
           volume.resolve(QByteArray(path + "/Contents/Info.plist")).has_value();
}

FolderMachOFiles findMachOFiles(const fs::FolderHandle &folder, const QByteArray &path,
                                QByteArrayList *unreadable, QList<DamagedMachOFile> *damaged,
                                const std::optional<QByteArray> &excluded)
{
    const auto relativeExcluded = excluded ? pathBelow(*excluded, path) : std::nullopt;
    FolderFindings findings = walkFiles(folder, path, 1, {}, {}, relativeExcluded);
    if (unreadable)
        unreadable->append(std::move(findings.unreadable));
    if (damaged)
        damaged->append(std::move(findings.damaged));
    return {std::move(findings.machOFiles), findings.size};
}

ScanItem packageItem(const QByteArray &folder, const PackageIdentity &identity, ItemKind kind,
                     QList<FoundMachOFile> files)
{
    // By path, not in the file system's listing order: the same tree gives the same item.
    std::sort(files.begin(), files.end(),
              [](const FoundMachOFile &a, const FoundMachOFile &b) { return a.path < b.path; });
    const FoundMachOFile *worst = &files.first();
    for (const FoundMachOFile &file : files) {
        if (severity(file.inspection.status, StatusOrdering::packageFile) >
            severity(worst->inspection.status, StatusOrdering::packageFile))
            worst = &file;
    }
    ScanItem item;
    item.name = identity.name;
    item.path = displayPath(folder);
    item.kind = kind;
    item.architecture = worst->inspection.architecture;
    item.status = worst->inspection.status;
    for (const FoundMachOFile &file : files) {
        // A package that is one file has no parts apart from itself.
        if (file.path != folder && cannotRunNatively(file.inspection.status))
            item.rosettaHelpers.append(
                displayPath(QByteArrayView(file.path).sliced(folder.size() + 1)));
    }
    item.bundleIdentifier = identity.bundleIdentifier;
    item.version = identity.version;
    item.vendor = worst->inspection.signing.vendor;
    item.teamIdentifier = worst->inspection.signing.teamIdentifier;
    item.updateSource = worst->inspection.updateSource;
    return item;
}

ScanResult scanFolders(const QStringList &folders, const ScanLocations &locations,
                       std::stop_token stop, const ScanProgressCallback &progress, int workers)
{
    report(progress, QT_TR_NOOP("Durchsuche Ordner …"), 0, 0);
    const char *const filePhase = QT_TR_NOOP("Analysiere Dateien …");
    const ScanVolume volume(locations);
    const QByteArray volumeRoot = nativePath(locations.rootFolder()); // the walked paths' start
    ScanResult result;
    QByteArrayList unreadable;
    // The folders as found (nothing for one that is not there), in the order given.
    std::vector<std::pair<QByteArray, std::optional<fs::FolderHandle::Found>>> tops;
    for (const QString &given : folders) {
        QByteArray path = nativePath(locations.underRoot(given));
        auto found = volume.find(path);
        tops.emplace_back(found ? found->path : std::move(path), std::move(found));
    }
    // A folder given twice or inside another given one is walked with that one: its files
    // are counted once and belong to the same packages, whatever the order of the folders.
    const auto walkedWithAnother = [&tops](std::size_t i) {
        for (std::size_t j = 0; j < tops.size(); ++j) {
            if (j != i && tops[i].second && tops[j].second &&
                (tops[j].first == tops[i].first
                     ? j < i
                     : pathBelow(tops[i].first, tops[j].first).has_value()))
                return true;
        }
        return false;
    };
    const QSet<QString> prefixes = installPrefixes(locations);
    std::vector<std::pair<qsizetype, HomebrewKeg>> kegItems; // the items of kegs, by index
    int completed = 0;
    std::mutex reporting;
    int reported = 0;
    for (std::size_t i = 0; i < tops.size(); ++i) {
        if (walkedWithAnother(i))
            continue;
        const QByteArray topPath = tops[i].first;
        auto &found = tops[i].second;
        auto top = found && found->isFolder() ? found->adoptFolder() : std::nullopt;
        if (!top) {
            unreadable.append(topPath);
            continue;
        }
        if (isBundleFolder(volume, topPath)) {
            // A bundle given as the folder is one package, judged as the scan judges the
            // bundle: by its main executable, with the Intel parts as its helpers.
            BundleWalk walk;
            result.items.append(
                inspectBundle(volume, resolveBundle(volume, topPath), ItemKind::package, &walk));
            unreadable += walk.unreadableFolders;
            result.damagedFiles += walk.damagedFiles;
            continue;
        }
        // Each file is tested as the walk meets it: a second pass over a list of paths would
        // find its inode gone from the caches. How many files there are is known only at
        // the end, so the reports until then carry no total.
        const int before = completed;
        FolderFindings findings = walkFiles(*top, topPath, workers, stop, [&](int files) {
            // Whichever thread counts a hundred reports it, one at a time and never
            // going back.
            const int now = before + files;
            if (now % kFileReportStep != 0)
                return;
            const std::lock_guard lock(reporting);
            if (now > reported) {
                reported = now;
                report(progress, filePhase, now, 0);
            }
        });
        completed += findings.files;
        unreadable += std::move(findings.unreadable);
        result.damagedFiles += std::move(findings.damaged);
        const PackageMarks &marks = findings.marks;
        QList<FoundMachOFile> &machOFiles = findings.machOFiles;
        // Packages in the order of their first file's path (not the listing order, which
        // differs between file systems).
        std::sort(machOFiles.begin(), machOFiles.end(),
                  [](const FoundMachOFile &a, const FoundMachOFile &b) { return a.path < b.path; });
        QByteArrayList relativePaths;
        relativePaths.reserve(machOFiles.size());
        for (const FoundMachOFile &file : machOFiles)
            relativePaths.append(file.path.sliced(topPath.size() + 1));
        PackageFinder finder(*top, marks, relativePaths);
        QList<PackagePlace> places;
        QList<QList<FoundMachOFile>> filesOf; // beside places
        QHash<QByteArray, qsizetype> placeByKey;
        for (FoundMachOFile &file : machOFiles) {
            const QByteArray relative = file.path.sliced(topPath.size() + 1);
            const PackagePlace place = placeByLocation(file.path, topPath, prefixes, locations)
                                           .value_or(finder.placeOf(relative));
            auto known = placeByKey.constFind(place.key);
            if (known == placeByKey.cend()) {
                known = placeByKey.insert(place.key, places.size());
                places.append(place);
                filesOf.append(QList<FoundMachOFile>());
            }
            // A Python record may claim entries side by side (numfast/ and numfast.libs/):
            // its item is the folder that holds them all.
            QByteArray &folder = places[*known].folder;
            while (!folder.isEmpty() && folder != relative &&
                   !pathBelow(relative, folder).has_value())
                folder = folder.contains('/') ? parentOf(folder) : QByteArray();
            filesOf[*known].append(std::move(file));
        }
        for (qsizetype p = 0; p < places.size(); ++p) {
            const PackagePlace &place = places[p];
            const QByteArray folder =
                place.folder.isEmpty() ? topPath : topPath + '/' + place.folder;
            if (place.source == PackagePlace::formula)
                kegItems.emplace_back(result.items.size(), *kegOfPath(folder));
            result.items.append(packageItem(folder, identityOf(*top, topPath, volumeRoot, place),
                                            ItemKind::package, std::move(filesOf[p])));
        }
    }
    foldFormulaKegs(volume, result.items, kegItems);
    for (const QByteArray &folder : unreadable)
        result.unreadableFolders.append(displayPath(folder));
    result.unreadFiles = volume.unreadFiles();
    if (!stop.stop_requested())
        report(progress, QT_TR_NOOP("Fertig"), completed, completed);
    sortForDisplay(result.items);
    return result;
}

} // namespace archvane
