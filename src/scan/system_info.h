#pragma once

#include <QString>
#include <QStringList>

namespace archvane {

// The facts of the machine the application runs on, probed once.
struct SystemInfo {
    bool isAppleSilicon = false;
    bool rosettaInstalled = false;
    QString osVersion;

    // Probes the processor, Rosetta and the version text afresh. Cannot fail.
    static SystemInfo current();

    bool operator==(const SystemInfo &) const = default;
};

// The places whose presence means Rosetta 2 is installed, in test order. They are the
// running system's own and are not moved by a scan root.
QStringList rosettaPaths();
// True at the first of paths that exists (a file or a folder is enough).
bool anyPathExists(const QStringList &paths);

// The kernel's machine name of an Apple Silicon processor ("arm64", "aarch64").
bool isAppleSiliconMachine(const QString &machine);

} // namespace archvane
