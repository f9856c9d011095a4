#pragma once

#include "model/scan_options.h"
#include "model/system_info.h"
#include "platform/machine_identity.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace archvane {

// Probes this machine afresh: the processor, Rosetta and the version text. Cannot fail.
SystemInfo currentSystemInfo();
// The Mac of the volume below the root: its macOS version from the volume's
// System/Library/CoreServices/SystemVersion.plist and Rosetta from the volume's own
// Rosetta paths, each looked up below the root (and the data root), and its computer's
// names from the (Data) volume's Library/Preferences/SystemConfiguration/preferences.plist.
// Cannot fail.
SystemInfo volumeSystemInfo(const ScanLocations &locations);
// What a scan of these locations describes: this machine for "/", else the volume.
SystemInfo describedSystemInfo(const ScanLocations &locations);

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
