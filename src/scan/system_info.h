#pragma once

#include "model/scan_options.h"
#include "model/volume_halves.h"
#include "platform/machine_identity.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace archvane {

// A machine that is no Mac, in its own words: its system ("Linux") and processor ("x86_64").
struct OtherHost {
    QString system;
    QString processor;

    bool operator==(const OtherHost &) const = default;
};

// The facts of the system a scan describes: this Mac, probed once, or the Mac whose
// volume is scanned below a root.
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

    // Probes this machine afresh: the processor, Rosetta and the version text. Cannot fail.
    static SystemInfo current();
    // The Mac of the volume below the root: its macOS version from the volume's
    // System/Library/CoreServices/SystemVersion.plist and Rosetta from the volume's own
    // Rosetta paths, each looked up below the root (and the data root), and its computer's
    // names from the (Data) volume's Library/Preferences/SystemConfiguration/preferences.plist.
    // Cannot fail.
    static SystemInfo ofVolume(const ScanLocations &locations);
    // What a scan of these locations describes: this machine for "/", else the volume.
    static SystemInfo describing(const ScanLocations &locations);

    bool operator==(const SystemInfo &) const = default;
};

// The places whose presence means Rosetta 2 is installed, in test order, as paths of the
// described system.
QStringList rosettaPaths();
// True at the first of paths that exists (a file or a folder is enough).
bool anyPathExists(const QStringList &paths);

// The kernel's machine name of an Apple Silicon processor ("arm64", "aarch64").
bool isAppleSiliconMachine(const QString &machine);

// The macOS version text of a SystemVersion.plist, in the system's own form
// ("Version 14.5 (Build 23F79)"); empty when it names no version.
QString versionTextOf(const QVariantMap &systemVersion);

// The computer's names in a SystemConfiguration preferences.plist: System → System →
// ComputerName and HostName, System → Network → HostNames → LocalHostName.
MachineIdentity machineNamesOf(const QVariantMap &preferences);

} // namespace archvane
