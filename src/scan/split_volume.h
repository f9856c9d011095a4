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

} // namespace archvane
