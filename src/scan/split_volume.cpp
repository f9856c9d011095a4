#include "scan/split_volume.h"

#include "scan/rooted_path.h"

#include <QFileInfo>

namespace archvane {
namespace {

const QLatin1StringView kDataSuffix(" - Data");

bool hasEntry(const ScanVolume &volume, const QString &folder, const char *systemPath)
{
    return volume
        .find(nativePath(ScanLocations{folder, std::nullopt}.underRoot(QLatin1String(systemPath))))
        .has_value();
}

// A System volume of a split disk: its version file, and the list of the folders the Data
// volume lends it (firmlinks), which a disk of one volume does not have.
bool isSystemHalf(const QString &folder)
{
    const ScanVolume volume(ScanLocations{folder, std::nullopt});
    return hasEntry(volume, folder, "/System/Library/CoreServices/SystemVersion.plist") &&
           hasEntry(volume, folder, "/usr/share/firmlinks");
}

// A Data volume: a Mac's folders without a system of its own.
bool isDataHalf(const QString &folder)
{
    const ScanLocations locations{folder, std::nullopt};
    const ScanVolume volume(locations);
    return isMacVolume(locations) &&
           !hasEntry(volume, folder, "/System/Library/CoreServices/SystemVersion.plist");
}

bool isFolder(const QString &path) { return QFileInfo(path).isDir(); }

} // namespace

bool isMacVolume(const ScanLocations &locations)
{
    const ScanVolume volume(locations);
    const QString root = locations.rootFolder();
    for (const char *path : {"/System/Library/CoreServices/SystemVersion.plist", "/Applications",
                             "/Library", "/Users"}) {
        if (hasEntry(volume, root, path))
            return true;
    }
    return false;
}

// The root folder where it really is: the other half lies beside the folder a link to one
// half leads to, not beside the link.
QString realRootFolder(const ScanLocations &locations)
{
    const QString real = QFileInfo(locations.rootFolder()).canonicalFilePath();
    return real.isEmpty() ? locations.rootFolder() : real;
}

ScanLocations withOtherHalf(const ScanLocations &locations)
{
    if (locations.isDefaultRoot() || locations.dataRoot)
        return locations;
    const QString root = realRootFolder(locations);
    ScanLocations joined = locations;
    if (root.endsWith(kDataSuffix)) {
        const QString system = root.chopped(kDataSuffix.size());
        if (isFolder(system) && isSystemHalf(system) && isDataHalf(root)) {
            joined.root = system;
            joined.dataRoot = root;
        }
    } else if (const QString data = root + kDataSuffix;
               isFolder(data) && isSystemHalf(root) && isDataHalf(data)) {
        joined.dataRoot = data;
    }
    return joined;
}

VolumeHalves volumeHalvesOf(const ScanLocations &locations)
{
    if (locations.dataRoot)
        return VolumeHalves::both;
    if (locations.isDefaultRoot())
        return VolumeHalves::whole;
    const QString root = realRootFolder(locations);
    if (isSystemHalf(root))
        return VolumeHalves::systemOnly;
    if (root.endsWith(kDataSuffix) && isDataHalf(root))
        return VolumeHalves::dataOnly;
    return VolumeHalves::whole;
}

ScanLocations systemHalfOf(const ScanLocations &locations)
{
    return ScanLocations{locations.root, std::nullopt};
}

ScanLocations dataHalfOf(const ScanLocations &locations)
{
    ScanLocations data{locations.dataRoot.value_or(locations.root), locations.home};
    data.allUsers = locations.allUsers;
    return data;
}

ScanLocations halfHolding(const ScanLocations &locations, const QString &systemPath)
{
    if (!locations.dataRoot)
        return locations;
    const ScanLocations system = systemHalfOf(locations);
    const ScanLocations data = dataHalfOf(locations);
    const auto holds = [&systemPath](const ScanLocations &half) {
        return ScanVolume(half).find(nativePath(half.underRoot(systemPath))).has_value();
    };
    return !holds(system) && holds(data) ? data : system;
}

} // namespace archvane
