#pragma once

#include <QString>

#include <optional>

namespace archvane {

// Names longer than this are cut: no system gives a longer one, and some reports repeat
// the names on every line.
inline constexpr qsizetype kMaxMachineNameLength = 255;

// Which machine a scan is of, as far as it tells: a running Mac its names, hardware UUID and
// serial number; another system its machine id and host name; a Mac volume scanned below a
// root the names in its own network preferences. What is not known is none.
struct MachineIdentity {
    std::optional<QString> computerName;  // shown to people ("Annas MacBook Pro")
    std::optional<QString> hostName;      // the system's host name
    std::optional<QString> localHostName; // the Bonjour name ("Annas-MacBook-Pro")
    std::optional<QString> hardwareUUID;
    std::optional<QString> serialNumber;
    std::optional<QString> machineId; // /etc/machine-id of a system that is no Mac
    std::optional<QString> givenName; // --machine-name: the name the administrator chose

    // The name people see: the given one, else the computer name, the host name, the
    // Bonjour name; empty when none is known.
    QString name() const;
    // What tells two machines apart: the hardware UUID, else the machine id, else the given
    // name, else all three names (case folded). Empty when the identity names nothing.
    QString key() const;

    bool operator==(const MachineIdentity &) const = default;
};

// This machine, probed afresh: on a Mac its computer name, host names, hardware UUID and
// serial number (IOKit's platform device); elsewhere its machine id and host name. Cannot fail.
MachineIdentity thisMachineIdentity();

} // namespace archvane
