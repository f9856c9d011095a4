#pragma once

#include <QString>

#include <optional>

namespace archvane {

// The halves of a Mac's disk a scan reads. Since macOS 10.15 the disk holds a System volume
// and a Data volume; attached to another computer they mount side by side as "NAME" and
// "NAME - Data".
enum class VolumeHalves {
    whole,      // one volume that holds both (this Mac's "/", an older system, a copy)
    both,       // a System volume with its Data volume beside it
    systemOnly, // a System volume whose Data volume is not mounted beside it
    dataOnly,   // a Data volume whose System volume is not mounted beside it
};

// What a scan of these halves tells its user, in the language translate answers in (the
// start-up language or a view's): volume is the root's name, dataVolume the Data volume's
// when both are read. Empty for a whole volume.
QString volumeHalvesText(VolumeHalves halves, const QString &volume,
                         const std::optional<QString> &dataVolume,
                         QString (*translate)(const char *));

} // namespace archvane
