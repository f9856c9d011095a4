#pragma once

#include "model/item_kind.h"
#include "model/scan_options.h"

#include <span>

namespace archvane {

// A folder a location group covers: a fixed folder of the scanned system, or one below a
// user's home.
struct LocationFolder {
    enum Base { system, home } base;
    const char *path;
};

// How discovery finds the objects of a group's folders.
enum class LocationDiscovery {
    bundles,        // entries with one of the group's extensions, searched a few levels deep
    tools,          // the direct entries that are no folders (and the Intel Homebrew's formulae)
    launchPrograms, // the programs the property lists name
    runtimes,       // bundles as above, the tools of the tool folders, and each runtime's folder
};

// One location group of a scan: everything that differs from one group to the next. The
// scan options' JSON form, the CLI's switches and discovery all read this table.
struct LocationGroup {
    bool ScanOptions::*flag;
    const char *key;           // the option's JSON key
    const char *cliSwitch;     // turns the group on when it is off by default, off otherwise
    const char *cliHelp;       // untranslated
    const char *settingsLabel; // the settings window's switch; untranslated
    ItemKind kind;
    LocationDiscovery discovery;
    std::span<const LocationFolder> folders; // in list order: the first of two duplicates stays
    std::span<const char *const> extensions; // lower case; bundle groups only
    std::span<const LocationFolder> toolFolders{}; // listed like the command-line tools
    // Searched for bundles like folders; their Mach-O files outside bundles are items too
    // (printer and scanner filters are plain programs).
    std::span<const LocationFolder> driverFolders{};
};

// Every group, in the order of the options' JSON keys, which is also the order discovery
// lists their candidates in.
std::span<const LocationGroup> locationGroups();

// Whether a new install scans the group (ScanOptions' default).
bool onByDefault(const LocationGroup &group);

} // namespace archvane
