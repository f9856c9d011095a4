#include "scan/homebrew.h"

#include "platform/folder_walk.h"
#include "scan/package_scan.h"

namespace archvane {
namespace {

std::optional<fs::FolderHandle::Found> onVolume(const ScanVolume &volume, const char *systemPath)
{
    return volume.find(nativePath(volume.locations().underRoot(QLatin1String(systemPath))));
}

} // namespace

QList<HomebrewKeg> findIntelHomebrewKegs(const ScanVolume &volume, QByteArrayList *unreadable)
{
    auto cellar = onVolume(volume, "/usr/local/Cellar");
    if (!onVolume(volume, "/usr/local/Homebrew") || !cellar || !cellar->isFolder())
        return {};
    const QByteArray cellarPath = cellar->path;
    const auto folder = cellar->adoptFolder();
    if (!folder) {
        if (unreadable)
            unreadable->append(cellarPath);
        return {};
    }
    QList<HomebrewKeg> kegs;
    // Level 1: the formulae, level 2: their installed versions. A link in the Cellar is no keg.
    fs::walkFolder(
        *folder,
        [&](const fs::WalkEntry &entry) {
            if (entry.type() != fs::EntryType::folder)
                return fs::WalkAction::SkipDescendants;
            if (entry.level() == 1)
                return fs::WalkAction::Continue;
            const QByteArrayView relative = entry.relativePath();
            kegs.append({cellarPath + '/' + relative.toByteArray(),
                         displayPath(relative.first(relative.indexOf('/'))),
                         displayPath(entry.name())});
            return fs::WalkAction::SkipDescendants;
        },
        notingUnreadableBelow(cellarPath, unreadable));
    return kegs;
}

std::optional<ScanItem> formulaItem(const ScanVolume &volume, const HomebrewKeg &keg,
                                    QByteArrayList *unreadable, QList<DamagedMachOFile> *damaged)
{
    auto found = volume.find(keg.path);
    const auto folder = found && found->isFolder() ? found->adoptFolder() : std::nullopt;
    if (!folder)
        return std::nullopt;
    const QList<FoundMachOFile> files = findMachOFiles(*folder, keg.path, unreadable, damaged);
    if (files.isEmpty())
        return std::nullopt;
    ScanItem item = packageItem(keg.path, PackageIdentity{keg.formula, keg.version, std::nullopt},
                                ItemKind::commandLineTool, files);
    item.updateSource = UpdateSource::homebrew;
    return item;
}

bool liesInKeg(const QByteArray &path, const QSet<QByteArray> &kegPaths)
{
    for (qsizetype slash = path.lastIndexOf('/'); slash > 0;
         slash = path.lastIndexOf('/', slash - 1)) {
        if (kegPaths.contains(path.left(slash)))
            return true;
    }
    return false;
}

} // namespace archvane
