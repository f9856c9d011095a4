/*
 * Looks for language runtimes in a fixed set of install folders and turns each one found into a
 * scan item. findRuntimes goes through the version folders first and the conda places after them,
 * and yields only paths and names. runtimeItem later opens one such path again and collects its
 * Mach-O files; without one there is no item. Both look paths up through the same volume, and
 * folders that cannot be read go to the caller's list.
 */
#include "scan/runtimes.h"

#include "platform/folder_walk.h"
#include "scan/package_scan.h"

#include <array>

namespace archvane {
namespace {

// A folder whose every subfolder is one version of a runtime, named "<label> <folder>".
struct VersionFolder {
    // When true, path is relative and joined to each home; when false, it is absolute and placed
    // under the scan root.
    bool inHome;
    const char *path;
    const char *label;   // "" for "<tool> <version> (asdf)" from the folder above
    const char *manager; // shown in parentheses
};

// The order of the rows is the order of the results. The empty label of asdf selects the two-level
// walk in addVersions, and the manager text "nvm" selects the handling of the leading "v", so
// neither is only for display.
constexpr std::array<VersionFolder, 9> kVersionFolders{{
    {true, ".pyenv/versions", "Python", "pyenv"},
    {true, ".rbenv/versions", "Ruby", "rbenv"},
    {true, ".nodenv/versions", "Node.js", "nodenv"},
    {true, ".nvm/versions/node", "Node.js", "nvm"},
    {true, ".rustup/toolchains", "Rust", "rustup"},
    {true, ".asdf/installs", "", "asdf"},
    {false, "/Library/Frameworks/Python.framework/Versions", "Python", "python.org"},
    {false, "/Library/Frameworks/R.framework/Versions", "R", ""},
    {false, "/Library/Frameworks/Mono.framework/Versions", "Mono", ""},
}};

// Where conda and mamba install themselves.
constexpr std::array<const char *, 4> kCondaInHome{"miniconda3", "anaconda3", "miniforge3",
                                                   "mambaforge"};
constexpr std::array<const char *, 2> kCondaOnSystem{"/opt/miniconda3", "/opt/anaconda3"};

// The folder at path on the volume, open, and its link-free path; nothing when missing.
struct OpenFolder {
    QByteArray path;
    fs::FolderHandle folder;
};
std::optional<OpenFolder> openFolder(const ScanVolume &volume, const QString &path,
                                     QByteArrayList *unreadable)
{
    // A missing folder is the normal case and is not noted; only one that is there but cannot be
    // opened goes to unreadable.
    auto found = volume.find(nativePath(path));
    if (!found || !found->isFolder())
        return std::nullopt;
    // Copied before the folder is adopted, because both the failure note and the result need the
    // path.
    QByteArray resolved = found->path;
    auto folder = found->adoptFolder();
    if (!folder) {
        if (unreadable)
            unreadable->append(resolved);
        return std::nullopt;
    }
    return OpenFolder{std::move(resolved), std::move(*folder)};
}

// The visible subfolders of a folder (no links), by name, in listing order.
QStringList subfolders(const OpenFolder &open, QByteArrayList *unreadable)
{
    QStringList names;
    fs::walkFolder(
        open.folder,
        [&](const fs::WalkEntry &entry) {
            if (entry.type() == fs::EntryType::folder)
                names.append(displayPath(entry.name()));
            // Keeps the walk to one level, for folders and files alike.
            return fs::WalkAction::SkipDescendants;
        },
        notingUnreadableBelow(open.path, unreadable));
    return names;
}

QString runtimeName(const VersionFolder &kind, const QString &tool, const QString &version)
{
    QString name = QString::fromUtf8(*kind.label ? kind.label : "") + tool;
    name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + version;
    if (*kind.manager)
        name += QStringLiteral(" (%1)").arg(QLatin1String(kind.manager));
    return name;
}

void addVersions(const ScanVolume &volume, const VersionFolder &kind, const QString &folder,
                 QList<RuntimeFolder> &runtimes, QByteArrayList *unreadable)
{
    const auto open = openFolder(volume, folder, unreadable);
    if (!open)
        return;
    for (const QString &entry : subfolders(*open, unreadable)) {
        const QByteArray path = open->path + '/' + nativePath(entry);
        if (!*kind.label) { // asdf: installs/<tool>/<version>
            // Opened by path again to list the versions one level down; a tool that cannot be
            // opened is passed over and the others still count.
            const auto tool = openFolder(volume, displayPath(path), unreadable);
            if (!tool)
                continue;
            for (const QString &version : subfolders(*tool, unreadable))
                runtimes.append({tool->path + '/' + nativePath(version),
                                 runtimeName(kind, entry, version), version});
            continue;
        }
        if (entry == QLatin1String("Current"))
            continue; // a framework's pointer to one of its versions
        // nvm names its versions "v18.17.0".
        const QString version = kind.manager == std::string_view("nvm") && entry.startsWith(u'v')
                                    ? entry.mid(1)
                                    : entry;
        // Only the shown version loses the "v"; path keeps the folder's real name, or later
        // lookups would miss it. The folder "v18.17.0" becomes "Node.js 18.17.0 (nvm)".
        runtimes.append({path, runtimeName(kind, {}, version), version});
    }
}

// A conda installation (it has conda-meta) and each of its environments.
void addConda(const ScanVolume &volume, const QString &folder, QList<RuntimeFolder> &runtimes,
              QByteArrayList *unreadable)
{
    const auto base = openFolder(volume, folder, unreadable);
    if (!base || !volume.find(QByteArray(base->path + "/conda-meta")))
        return;
    const QByteArray envs = base->path + "/envs";
    // envs is excluded from the base, so that the files of an environment count for that
    // environment and not a second time for the base. It is set whether or not the folder exists.
    runtimes.append({base->path, QStringLiteral("conda: base"), std::nullopt, envs});
    const auto environments = openFolder(volume, displayPath(envs), unreadable);
    if (!environments)
        return;
    for (const QString &name : subfolders(*environments, unreadable)) {
        const QByteArray path = environments->path + '/' + nativePath(name);
        // A subfolder without conda-meta is no environment and is passed over.
        if (volume.find(QByteArray(path + "/conda-meta")))
            runtimes.append({path, QStringLiteral("conda: ") + name, std::nullopt});
    }
}

// Whether a conda folder's package records say they were built for Intel Macs.
bool condaBuiltForIntel(const ScanVolume &volume, const QByteArray &folder)
{
    const auto meta = openFolder(volume, displayPath(QByteArray(folder + "/conda-meta")), nullptr);
    if (!meta)
        return false;
    // Each record names the platform it was built for; "noarch" ones tell nothing.
    bool intel = false;
    // Set by the first record that names either platform. The walk still goes through the
    // remaining entries, but none of them is opened any more.
    bool decided = false;
    fs::walkFolder(meta->folder, [&](const fs::WalkEntry &entry) {
        if (decided || entry.type() != fs::EntryType::regularFile ||
            !entry.name().endsWith(QByteArrayView(".json")))
            return fs::WalkAction::SkipDescendants;
        auto found = volume.find(QByteArray(meta->path + '/' + entry.name().toByteArray()));
        const auto file = found ? found->adoptFile() : std::nullopt;
        constexpr qint64 kMaxRecord = 4 * 1024 * 1024;
        // A record over 4 MiB, or one that fails to read, decides nothing, and the next one is
        // tried; readFile notes it among the unread files.
        const auto bytes = file ? volume.readFile(*file, found->path, kMaxRecord) : std::nullopt;
        // Searched as plain text, without parsing the JSON. The assignment cannot undo an earlier
        // true, since decided is then set and this line is not reached again. With records noarch,
        // osx-arm64, osx-64 in listing order, the first leaves both flags false, the second
        // decides, and the result is false.
        intel = bytes && bytes->contains("\"subdir\": \"osx-64\"");
        decided = intel || (bytes && bytes->contains("\"subdir\": \"osx-arm64\""));
        return fs::WalkAction::SkipDescendants;
    });
    return intel;
}

} // namespace

QList<RuntimeFolder> findRuntimes(const ScanVolume &volume, const QStringList &homes,
                                  QByteArrayList *unreadable)
{
    const ScanLocations &locations = volume.locations();
    QList<RuntimeFolder> runtimes;
    // Here the homes are the inner loop: one manager's versions from every home come before the
    // next manager's. For conda below, each home is finished before the next.
    for (const VersionFolder &kind : kVersionFolders) {
        if (!kind.inHome) {
            addVersions(volume, kind, locations.underRoot(QLatin1String(kind.path)), runtimes,
                        unreadable);
            continue;
        }
        for (const QString &home : homes)
            addVersions(volume, kind, home + u'/' + QLatin1String(kind.path), runtimes, unreadable);
    }
    for (const char *folder : kCondaOnSystem)
        addConda(volume, locations.underRoot(QLatin1String(folder)), runtimes, unreadable);
    for (const QString &home : homes) {
        for (const char *folder : kCondaInHome)
            addConda(volume, home + u'/' + QLatin1String(folder), runtimes, unreadable);
    }
    return runtimes;
}

std::optional<ScanItem> runtimeItem(const ScanVolume &volume, const RuntimeFolder &runtime,
                                    QByteArrayList *unreadable, QList<DamagedMachOFile> *damaged)
{
    const auto open = openFolder(volume, displayPath(runtime.path), unreadable);
    if (!open)
        return std::nullopt;
    // The excluded folder is handed on so the walk leaves it out. Unreadable folders and damaged
    // files are reported even when no item comes of it.
    FolderMachOFiles found =
        findMachOFiles(open->folder, open->path, unreadable, damaged, runtime.excluded);
    if (found.files.isEmpty())
        return std::nullopt;
    ScanItem item = packageItem(runtime.path, PackageIdentity{runtime.name, runtime.version, {}},
                                ItemKind::runtime, std::move(found.files));
    item.sizeOnDisk = found.size;
    // The package records are read only when the files themselves look native; any other status
    // stands. A runtime without conda-meta gets false here and stays native.
    if (item.status == CompatibilityStatus::native && condaBuiltForIntel(volume, runtime.path))
        item.status = CompatibilityStatus::needsRosetta;
    return item;
}

} // namespace archvane
