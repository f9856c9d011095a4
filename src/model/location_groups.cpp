/*
 * Holds the table of places a scan looks in. Each group ties one ScanOptions switch to its texts,
 * the kind of its items, the way they are discovered, the folders to search and, where they
 * matter, the file name extensions. The data is constant and has static storage, so the span from
 * locationGroups stays valid while the program runs. Whether a group is on by default is not in
 * the table: onByDefault reads it from ScanOptions.
 */
#include "model/location_groups.h"

#include <QtGlobal>

#include <array>

namespace archvane {
namespace {

using enum LocationFolder::Base;

// The base decides how a path is written, here and in the lists below: system paths are absolute,
// home paths are relative and have no leading slash. A new entry has to follow the same form.
constexpr std::array<LocationFolder, 3> kApplicationFolders{{
    {system, "/Applications"},
    {system, "/Applications/Utilities"},
    {home, "Applications"},
}};
constexpr std::array<LocationFolder, 2> kSystemApplicationFolders{{
    {system, "/System/Applications"},
    {system, "/System/Applications/Utilities"},
}};
// Covers the usual prefixes of the package managers: Homebrew uses /usr/local on Intel Macs and
// /opt/homebrew on Apple Silicon, and MacPorts uses /opt/local. Both Homebrew prefixes can exist
// on one machine.
constexpr std::array<LocationFolder, 6> kCommandLineToolFolders{{
    {system, "/usr/local/bin"},
    {system, "/usr/local/sbin"},
    {system, "/opt/homebrew/bin"},
    {system, "/opt/homebrew/sbin"},
    {system, "/opt/local/bin"},
    {home, ".local/bin"},
}};
// These folders hold property lists that name a program, not the programs themselves, which is why
// their group uses a discovery of its own and gives no extensions.
constexpr std::array<LocationFolder, 3> kLaunchFolders{{
    {system, "/Library/LaunchAgents"},
    {system, "/Library/LaunchDaemons"},
    {home, "Library/LaunchAgents"},
}};
constexpr std::array<LocationFolder, 7> kAudioPluginFolders{{
    {system, "/Library/Audio/Plug-Ins/Components"},
    {system, "/Library/Audio/Plug-Ins/VST"},
    {system, "/Library/Audio/Plug-Ins/VST3"},
    {system, "/Library/Application Support/Avid/Audio/Plug-Ins"},
    {home, "Library/Audio/Plug-Ins/Components"},
    {home, "Library/Audio/Plug-Ins/VST"},
    {home, "Library/Audio/Plug-Ins/VST3"},
}};
// Some places are listed for both the system and the user, others for the system alone, so a
// folder is searched in the home directory only if it has its own home entry.
constexpr std::array<LocationFolder, 8> kExtensionFolders{{
    {system, "/Library/PreferencePanes"},
    {home, "Library/PreferencePanes"},
    {system, "/Library/QuickLook"},
    {home, "Library/QuickLook"},
    {system, "/Library/Spotlight"},
    {system, "/Library/Screen Savers"},
    {home, "Library/Screen Savers"},
    {system, "/Library/SystemExtensions"},
}};

// Java runtimes, kernel extensions, input methods, browser plug-ins and games; the folders
// of runtimes and environments are found by discovery.
constexpr std::array<LocationFolder, 8> kRuntimeFolders{{
    {system, "/Library/Java/JavaVirtualMachines"},
    {home, "Library/Java/JavaVirtualMachines"},
    {system, "/Library/Extensions"},
    {system, "/Library/Input Methods"},
    {home, "Library/Input Methods"},
    {system, "/Library/Internet Plug-Ins"},
    {home, "Library/Internet Plug-Ins"},
    {home, "Library/Application Support/Steam/steamapps/common"},
}};
// Printer and scanner drivers.
constexpr std::array<LocationFolder, 3> kRuntimeDriverFolders{{
    {system, "/Library/Printers"},
    {system, "/Library/Image Capture/Devices"},
    {system, "/Library/Image Capture/TWAIN Data Sources"},
}};
// Programs here are plain executables without a bundle, so they are kept apart from
// kRuntimeFolders, whose group entry comes with bundle extensions.
constexpr std::array<LocationFolder, 3> kRuntimeToolFolders{{
    {home, ".cargo/bin"},
    {home, "go/bin"},
    {system, "/usr/local/go/bin"},
}};

// Extensions are written in lower case and without the dot, in this list and the ones after it.
constexpr std::array<const char *, 1> kApplicationExtensions{"app"};
constexpr std::array<const char *, 5> kAudioPluginExtensions{"component", "vst", "vst3", "aax",
                                                             "audiounit"};
constexpr std::array<const char *, 7> kExtensionBundleExtensions{
    "prefpane", "qlgenerator", "mdimporter", "saver", "plugin", "bundle", "systemextension"};
// One list serves folders of different content: jdk for Java runtimes, kext for kernel extensions,
// plugin for browser plug-ins, app for input methods and games, ds for TWAIN data sources.
constexpr std::array<const char *, 5> kRuntimeExtensions{"jdk", "kext", "plugin", "app", "ds"};

// The option name and its sentence say what changes the default: "no-tools" with "Ohne …" for a
// group to leave out, "system-apps" with "Auch …" for one to add. If a default in ScanOptions
// changes, both have to change with it. QT_TR_NOOP only marks a text for translation, so the table
// holds the German source text and a reader must translate it when showing it. Fields are
// positional: the {} entries hold the place of the extensions, and trailing fields may be left
// out.
const std::array<LocationGroup, 7> kGroups{{
    {&ScanOptions::includeApplications, "includeApplications", "no-applications",
     QT_TR_NOOP("Ohne Programme."), QT_TR_NOOP("Programme"), ItemKind::application,
     LocationDiscovery::bundles, kApplicationFolders, kApplicationExtensions},
    {&ScanOptions::includeSystemApps, "includeSystemApps", "system-apps",
     QT_TR_NOOP("Auch die Programme des Systems."), QT_TR_NOOP("Programme des Systems"),
     ItemKind::application, LocationDiscovery::bundles, kSystemApplicationFolders,
     kApplicationExtensions},
    {&ScanOptions::includeCommandLineTools,
     "includeCommandLineTools",
     "no-tools",
     QT_TR_NOOP("Ohne Kommandozeilen-Tools."),
     QT_TR_NOOP("Kommandozeilen-Tools"),
     ItemKind::commandLineTool,
     LocationDiscovery::tools,
     kCommandLineToolFolders,
     {}},
    {&ScanOptions::includeLaunchServices,
     "includeLaunchServices",
     "no-services",
     QT_TR_NOOP("Ohne Launch-Agents und -Daemons."),
     QT_TR_NOOP("Launch-Agents und -Daemons"),
     ItemKind::launchService,
     LocationDiscovery::launchPrograms,
     kLaunchFolders,
     {}},
    {&ScanOptions::includeAudioPlugins, "includeAudioPlugins", "no-plugins",
     QT_TR_NOOP("Ohne Audio-Plugins."), QT_TR_NOOP("Audio-Plugins"), ItemKind::audioPlugin,
     LocationDiscovery::bundles, kAudioPluginFolders, kAudioPluginExtensions},
    {&ScanOptions::includeExtensions, "includeExtensions", "no-extensions",
     QT_TR_NOOP("Ohne Systemeinstellungsfelder, Plugins und Systemerweiterungen."),
     QT_TR_NOOP("Systemeinstellungsfelder, Plugins und Systemerweiterungen"),
     ItemKind::systemExtension, LocationDiscovery::bundles, kExtensionFolders,
     kExtensionBundleExtensions},
    {&ScanOptions::includeRuntimes, "includeRuntimes", "no-runtimes",
     QT_TR_NOOP("Ohne Laufzeitumgebungen, Treiber und Spiele."),
     QT_TR_NOOP("Laufzeitumgebungen, Treiber und Spiele"), ItemKind::runtime,
     LocationDiscovery::runtimes, kRuntimeFolders, kRuntimeExtensions, kRuntimeToolFolders,
     kRuntimeDriverFolders},
}};

} // namespace

std::span<const LocationGroup> locationGroups() { return kGroups; }

// Reads the switch from a freshly made ScanOptions, so the defaults are defined in one place.
// group.flag is evaluated first and then applied to the temporary.
bool onByDefault(const LocationGroup &group) { return ScanOptions{}.*group.flag; }

} // namespace archvane
