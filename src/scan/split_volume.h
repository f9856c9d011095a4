#pragma once

#include "model/scan_options.h"
#include "model/volume_halves.h"

#include <QString>

namespace archvane {

// Whether the root holds anything of a Mac: its SystemVersion.plist, or one of
// Applications, Library and Users.
bool isMacVolume(const ScanLocations &locations);

// The locations with the other half of a split Mac disk joined when it is mounted beside the
// root: a Data volume root becomes the data root of its System volume. Nothing changes for
// "/" or a root that is no half.
ScanLocations withOtherHalf(const ScanLocations &locations);

// Which halves the locations read.
VolumeHalves volumeHalvesOf(const ScanLocations &locations);

// The halves of a split disk (locations with a data root) as volumes of their own: the System
// volume alone, and the Data volume with the users' homes.
ScanLocations systemHalfOf(const ScanLocations &locations);
ScanLocations dataHalfOf(const ScanLocations &locations);
// Where a path of the scanned system ("/Library/Frameworks") is read: on a split disk the
// Data volume when it has the path and the System volume has not, else the System volume;
// the locations themselves for a disk of one volume.
ScanLocations halfHolding(const ScanLocations &locations, const QString &systemPath);

} // namespace archvane
