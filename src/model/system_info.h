#pragma once

#include "model/volume_halves.h"
#include "platform/machine_identity.h"

#include <QString>

#include <optional>

namespace archvane {

// A machine that is no Mac, in its own words: its system ("Linux") and processor ("x86_64").
struct OtherHost {
    QString system;
    QString processor;

    bool operator==(const OtherHost &) const = default;
};

// The facts of the system a scan describes: this Mac, probed once, or the Mac whose
// volume is scanned below a root (scan/system_info.h probes them).
struct SystemInfo {
    bool isAppleSilicon = false;
    bool rosettaInstalled = false;
    QString osVersion; // empty when the system does not tell it
    // A mounted volume does not tell which processor its Mac has.
    bool processorKnown = true;
    // This machine when it is no Mac: the views name it instead of a Mac's processor.
    std::optional<OtherHost> otherHost;
    // The name of the scanned volume ("Macintosh HD"); none for this machine.
    std::optional<QString> volumeName;
    // The halves of a split disk the scan reads, and the Data volume's name when both.
    VolumeHalves volumeHalves = VolumeHalves::whole;
    std::optional<QString> dataVolumeName{};
    // Which machine: this one as probed, or the names the volume's network preferences give.
    MachineIdentity machine;

    bool operator==(const SystemInfo &) const = default;
};

} // namespace archvane
