#pragma once

#include "platform/json.h"
#include "platform/json_reader.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace archvane {

// Which location groups a scan covers (each flag has its row in model/location_groups.cpp).
struct ScanOptions {
    bool includeApplications = true;
    bool includeSystemApps = false;
    bool includeCommandLineTools = true;
    bool includeLaunchServices = true;
    bool includeAudioPlugins = true;
    bool includeExtensions = true;
    bool includeRuntimes = true;
    // When not empty, the scan walks these folders (paths of the scanned system) for the
    // native code of packages instead of looking at the groups above.
    QStringList folders{};

    bool operator==(const ScanOptions &) const = default;
};

// A key per location group, and "folders" when there are any. When decoding, a missing key keeps
// its default (a file from before that option existed); a key of the wrong type is a fault.
void writeScanOptions(json::Writer &writer, const ScanOptions &options);
Result<ScanOptions> decodeScanOptions(json::Reader &reader, json::Value value);

// The state of a running scan, as the engine reports it.
struct ScanProgress {
    // The phase's text key, looked up whenever it is shown, so that a view shows it in the
    // language of the moment (the language can change while a scan runs).
    const char *phase = "";
    int completed = 0;
    int total = 0;

    QString phaseText() const;
    bool operator==(const ScanProgress &other) const;
};

// Called by a running scan with its state; from the scan's thread.
using ScanProgressCallback = std::function<void(const ScanProgress &)>;

// Where a scan looks. The fixed folders of the scan are taken below root; the user's
// folders below home. A root other than "/" with no home searches no user folders.
struct ScanLocations {
    QString root = QStringLiteral("/");
    std::optional<QString> home; // none: the current user's home when root is "/"
    // The Data volume of a split Mac disk, mounted beside the System volume at root: the
    // scan reads both.
    std::optional<QString> dataRoot{};
    // Every user's home under /Users of the scanned volume instead of one home.
    bool allUsers = false;

    // The folder that stands for "/" on this machine, and the user's home folder (if any).
    QString rootFolder() const;
    std::optional<QString> homeFolder() const;
    // An absolute path of the scanned system, as a path on this machine.
    QString underRoot(const QString &systemPath) const;
    // The other way: a path on this machine as the scanned system sees it ("/Applications/…"
    // for one below the root or the data root); a path outside them stays as it is.
    QString onSystem(const QString &path) const;
    bool isDefaultRoot() const { return rootFolder() == QLatin1String("/"); }

    bool operator==(const ScanLocations &) const = default;
};

} // namespace archvane
