/*
 * Turns the folder layout <prefix>/Cellar/<formula>/<version> into one record per formula, and a
 * record into a scan item. Listing the whole Cellar and listing a single formula's folder both end
 * in the same choice of the keg in use, so both ways agree on which version counts and which are
 * leftovers. That choice needs all kegs of a formula at once, because it compares versions first
 * and then lets the opt link overrule the result. Two further checks work on the text of a path
 * alone and never touch the disk.
 */
#include "scan/homebrew.h"

#include "platform/folder_walk.h"
#include "scan/package_scan.h"

#include <QHash>

#include <algorithm>

namespace archvane {
namespace {

std::optional<fs::FolderHandle::Found> onVolume(const ScanVolume &volume, const char *systemPath)
{
    return volume.find(nativePath(volume.locations().underRoot(QLatin1String(systemPath))));
}

// Version folder names in their order: runs of digits by their number (1.9 before 1.21),
// everything else by its characters.
bool versionBefore(const QString &a, const QString &b)
{
    // Each string has its own position, since runs of digits may differ in length: after "1.09"
    // and "1.9" have compared equal, i is 4 and j is 3.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const auto digits = [](const QString &text, qsizetype &at) {
                while (at < text.size() && text.at(at) == u'0')
                    ++at; // leading zeros say nothing of the number
                const qsizetype start = at;
                while (at < text.size() && text.at(at).isDigit())
                    ++at;
                return QStringView(text).sliced(start, at - start);
            };
            const QStringView left = digits(a, i);
            const QStringView right = digits(b, j);
            // Without leading zeros the longer run is the larger number, so 9 (one digit) comes
            // before 21 (two digits). Nothing is converted to an integer, so a run of any length
            // cannot overflow.
            if (left.size() != right.size())
                return left.size() < right.size();
            if (const int order = left.compare(right); order != 0)
                return order < 0;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j);
        ++i;
        ++j;
    }
    // One string has run out with everything before it equal, so the one with nothing left comes
    // first: "1.2" before "1.2_1", as 0 < 2. Two used-up strings give false, which std::sort needs
    // for equal elements.
    return a.size() - i < b.size() - j;
}

QByteArrayView nameOf(QByteArrayView path) { return path.sliced(path.lastIndexOf('/') + 1); }
QByteArray parentOf(const QByteArray &path) { return path.left(path.lastIndexOf('/')); }

// The kegs grouped by formula, in the order of each formula's first keg: the one its opt
// link (<prefix>/opt/<formula>, beside the prefix's Cellar) leads to stands for it, else the
// highest version; the others are its leftovers.
QList<HomebrewKeg> formulaeInUse(const ScanVolume &volume, const QList<HomebrewKeg> &kegs)
{
    QList<HomebrewKeg> formulae;
    // Maps a formula to its index in formulae, not to a pointer, because appending may move the
    // elements.
    QHash<QString, qsizetype> byFormula;
    for (const HomebrewKeg &keg : kegs) {
        const auto known = byFormula.constFind(keg.formula);
        if (known == byFormula.cend()) {
            byFormula.insert(keg.formula, formulae.size());
            formulae.append(keg);
            continue;
        }
        HomebrewKeg &formula = formulae[*known];
        // Keeps the highest version seen so far in path and version, which must change together;
        // whichever keg loses the comparison joins the leftovers. Kegs of 1.9, 1.21 and 1.10 in
        // that order leave 1.21 in use with 1.9 and 1.10 left over.
        if (versionBefore(formula.version, keg.version)) {
            formula.leftovers.append(formula.path);
            formula.path = keg.path;
            formula.version = keg.version;
        } else {
            formula.leftovers.append(keg.path);
        }
    }
    for (HomebrewKeg &formula : formulae) {
        // With a single version there is nothing to choose, so the link is not looked up.
        if (formula.leftovers.isEmpty())
            continue;
        // Three steps up from <prefix>/Cellar/<formula>/<version> give the prefix, so this works
        // for any prefix, not just /usr/local.
        const QString prefix =
            volume.locations().onSystem(displayPath(parentOf(parentOf(parentOf(formula.path)))));
        const auto linked = volume.resolve(nativePath(
            volume.locations().underRoot(prefix + QStringLiteral("/opt/") + formula.formula)));
        // The link only counts when it leads to one of the other kegs found here. If it is
        // missing, leads elsewhere or already leads to the chosen keg, the highest version stays.
        if (!linked || !formula.leftovers.contains(*linked))
            continue;
        // Swaps the two kegs: the linked one leaves the leftovers and the former choice takes its
        // place, so no keg is lost or listed twice.
        formula.leftovers.removeOne(*linked);
        formula.leftovers.append(formula.path);
        formula.path = *linked;
        formula.version = displayPath(nameOf(*linked));
    }
    return formulae;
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
    QList<HomebrewKeg> kegs; // one per installed version, in listing order
    // Level 1: the formulae, level 2: their installed versions. A link in the Cellar is no keg.
    fs::walkFolder(
        *folder,
        [&](const fs::WalkEntry &entry) {
            // Only real folders count, at both levels; a link or a plain file is passed over.
            if (entry.type() != fs::EntryType::folder)
                return fs::WalkAction::SkipDescendants;
            if (entry.level() == 1)
                return fs::WalkAction::Continue;
            // At level 2 the relative path has exactly one slash, as in "wget/1.21": the part
            // before it is the formula and the entry's own name is the version.
            const QByteArrayView relative = entry.relativePath();
            kegs.append({cellarPath + '/' + relative.toByteArray(),
                         displayPath(relative.first(relative.indexOf('/'))),
                         displayPath(entry.name()),
                         {}});
            // The keg itself is enough here; its contents are left to formulaItem.
            return fs::WalkAction::SkipDescendants;
        },
        notingUnreadableBelow(cellarPath, unreadable));
    return formulaeInUse(volume, kegs);
}

std::optional<HomebrewKeg> kegOfPath(QByteArrayView path)
{
    // Where each folder name ends: the keg ends two names after a "Cellar".
    QList<qsizetype> ends;
    // The end of the path counts as the end of a name too, so a path that stops at the version
    // folder is still recognised.
    for (qsizetype at = 0; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/')
            ends.append(at);
    }
    // Starts at the last name that has two more behind it and goes outwards, so the innermost
    // Cellar wins; with fewer than three names the loop does not run. In
    // "/usr/local/Cellar/wget/1.21/bin/wget" the names end at 0, 4, 10, 17, 22, 27, 31 and 36.
    // "Cellar" ends at 17, the formula at 22 and the version at 27, so the keg is the first 27
    // bytes.
    for (qsizetype i = ends.size() - 3; i >= 0; --i) {
        const qsizetype start = i == 0 ? 0 : ends[i - 1] + 1;
        if (path.sliced(start, ends[i] - start) != "Cellar")
            continue;
        const QByteArrayView formula = path.sliced(ends[i] + 1, ends[i + 1] - ends[i] - 1);
        const QByteArrayView version = path.sliced(ends[i + 1] + 1, ends[i + 2] - ends[i + 1] - 1);
        // A doubled or trailing slash yields an empty name, which is no keg; a Cellar further out
        // may still match.
        if (formula.isEmpty() || version.isEmpty())
            continue;
        return HomebrewKeg{
            path.first(ends[i + 2]).toByteArray(), displayPath(formula), displayPath(version), {}};
    }
    return std::nullopt;
}

std::optional<HomebrewKeg> formulaOfKeg(const ScanVolume &volume, const HomebrewKeg &keg)
{
    const QByteArray formulaPath = parentOf(keg.path);
    auto found = volume.find(formulaPath);
    const auto folder = found && found->isFolder() ? found->adoptFolder() : std::nullopt;
    if (!folder)
        return std::nullopt;
    QList<HomebrewKeg> kegs;
    fs::walkFolder(*folder, [&](const fs::WalkEntry &entry) {
        // Each version gets the formula name of the given keg, so formulaeInUse returns one entry
        // at most, and none when the folder holds no version folders. The result may be a
        // different version from the one passed in.
        if (entry.type() == fs::EntryType::folder)
            kegs.append({formulaPath + '/' + entry.name().toByteArray(),
                         keg.formula,
                         displayPath(entry.name()),
                         {}});
        return fs::WalkAction::SkipDescendants;
    });
    const QList<HomebrewKeg> formulae = formulaeInUse(volume, kegs);
    if (formulae.isEmpty())
        return std::nullopt;
    return formulae.first();
}

PackageIdentity formulaIdentity(const HomebrewKeg &keg)
{
    return PackageIdentity{keg.formula, keg.version, std::nullopt};
}

void describeAsFormula(ScanItem &item, const HomebrewKeg &keg)
{
    item.updateSource = UpdateSource::homebrew;
    // Cleared first, so that describing an item again replaces its versions instead of adding to
    // them.
    item.leftoverVersions.clear();
    for (const QByteArray &leftover : keg.leftovers)
        item.leftoverVersions.append(displayPath(nameOf(leftover)));
    std::sort(item.leftoverVersions.begin(), item.leftoverVersions.end(), versionBefore);
}

std::optional<ScanItem> formulaItem(const ScanVolume &volume, const HomebrewKeg &keg,
                                    QByteArrayList *unreadable, QList<DamagedMachOFile> *damaged)
{
    auto found = volume.find(keg.path);
    const auto folder = found && found->isFolder() ? found->adoptFolder() : std::nullopt;
    if (!folder)
        return std::nullopt;
    FolderMachOFiles inKeg = findMachOFiles(*folder, keg.path, unreadable, damaged);
    // Returns before an item is built, but whatever was added to unreadable and damaged stays
    // there.
    if (inKeg.files.isEmpty())
        return std::nullopt;
    ScanItem item = packageItem(keg.path, formulaIdentity(keg), ItemKind::commandLineTool,
                                std::move(inKeg.files));
    item.sizeOnDisk = inKeg.size;
    describeAsFormula(item, keg);
    return item;
}

bool inNativeHomebrewCellar(const QString &systemPath)
{
    static const QString cellar = QStringLiteral("/opt/homebrew/Cellar/");
    if (!systemPath.startsWith(cellar))
        return false;
    // <formula>/<version>/ and a file inside.
    const QStringView inside = QStringView(systemPath).mid(cellar.size());
    const qsizetype formulaEnd = inside.indexOf(u'/');
    // Both names must be non-empty and the version must be followed by a slash. For
    // "jq/1.7/bin/jq" the slashes are at 2 and 6, and 6 > 3 holds; "jq/1.7" has no second slash,
    // so the search gives -1 and the answer is false.
    return formulaEnd > 0 && inside.indexOf(u'/', formulaEnd + 1) > formulaEnd + 1;
}

} // namespace archvane
