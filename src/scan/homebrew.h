#pragma once

#include "model/scan_item.h"
#include "scan/file_inspection.h"
#include "scan/package_metadata.h"
#include "scan/rooted_path.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace archvane {

// A formula of the Homebrew under /usr/local (the Homebrew of an Intel Mac; on Apple
// Silicon the native one lives under /opt/homebrew) by the installed version in use.
struct HomebrewKeg {
    QByteArray path; // /usr/local/Cellar/<formula>/<version> on this machine, link-free
    QString formula;
    QString version;
    QByteArrayList leftovers; // the formula's other installed versions' kegs, link-free

    bool operator==(const HomebrewKeg &) const = default;
};

// The formulae of /usr/local/Cellar when /usr/local/Homebrew is there (on the scanned
// volume), in listing order, one keg each: the version /usr/local/opt/<formula> links to,
// else the highest; the others are its leftovers (several versions stay side by side until
// a clean-up). Nothing without /usr/local/Homebrew. Folders of the Cellar that cannot be
// read are appended to unreadable.
QList<HomebrewKeg> findIntelHomebrewKegs(const ScanVolume &volume,
                                         QByteArrayList *unreadable = nullptr);

// The keg a path (below the scanned system's root, or any path) lies in, by its folders
// alone: <...>/Cellar/<formula>/<version>[/...], the nearest Cellar that deep. No leftovers
// are looked for.
std::optional<HomebrewKeg> kegOfPath(QByteArrayView path);

// The formula whose Cellar folder holds keg (a keg of any Homebrew prefix, as kegOfPath
// gives it), as findIntelHomebrewKegs chooses: its keg in use among the versions there,
// the others its leftovers. Nothing when that folder cannot be listed.
std::optional<HomebrewKeg> formulaOfKeg(const ScanVolume &volume, const HomebrewKeg &keg);

// A formula's name and version: those of its Cellar folders.
PackageIdentity formulaIdentity(const HomebrewKeg &keg);

// The item of a formula's keg as every scan shows it: updated by Homebrew, with the
// versions of the keg's leftovers.
void describeAsFormula(ScanItem &item, const HomebrewKeg &keg);

// The formula as one command-line tool item: named after its Cellar folders, the Mach-O
// files of the keg in use as the files of a package, the leftovers' versions listed,
// updated by Homebrew. Nothing when it holds no Mach-O
// file (a formula of scripts). Its damaged Mach-O files are appended to damaged.
std::optional<ScanItem> formulaItem(const ScanVolume &volume, const HomebrewKeg &keg,
                                    QByteArrayList *unreadable = nullptr,
                                    QList<DamagedMachOFile> *damaged = nullptr);

// Whether a file of the scanned system (its link-free path there) is part of a formula of
// the native Homebrew, below /opt/homebrew/Cellar/<formula>/<version>/: a tool linked
// from /opt/homebrew/bin into it is updated by Homebrew, as the Intel formulae are.
bool inNativeHomebrewCellar(const QString &systemPath);

// Whether path (link-free) lies inside one of the kegs (given by their paths, in any set or
// hash keyed by them): a tool linked from /usr/local/bin into a keg is the formula's, not an
// item of its own.
template <typename KegPaths> bool liesInKeg(const QByteArray &path, const KegPaths &kegPaths)
{
    for (qsizetype slash = path.lastIndexOf('/'); slash > 0;
         slash = path.lastIndexOf('/', slash - 1)) {
        if (kegPaths.contains(path.left(slash)))
            return true;
    }
    return false;
}

} // namespace archvane
