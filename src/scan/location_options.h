#pragma once

#include "model/scan_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <optional>

namespace archvane {

// "--root DIR", "--home DIR" and "--all-users", the options with which both programs scan a
// mounted Mac volume (or another home folder, or every user's) instead of this machine.
class LocationOptions {
public:
    LocationOptions();

    void addTo(QCommandLineParser &parser) const;
    // Takes the values after parsing: each given folder must exist and is made absolute; a
    // root is joined by the other half of a split disk mounted beside it. The message of a
    // usage error, or nothing.
    std::optional<QString> read(const QCommandLineParser &parser);
    // After read: the message when the given root holds nothing of a Mac, where a scan of
    // its fixed places would find nothing (a folder scan below a root needs no Mac).
    std::optional<QString> notAMacVolume() const;

    const ScanLocations &locations() const { return m_locations; }

private:
    QCommandLineOption m_root;
    QCommandLineOption m_home;
    QCommandLineOption m_allUsers;
    ScanLocations m_locations;
    std::optional<QString> m_rootGiven; // as the user typed it
};

} // namespace archvane
