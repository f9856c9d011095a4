#pragma once

#include <QString>

#include <optional>

namespace archvane {

// A file in the application's own folder "Archvane" inside the user's Application
// Support folder; nothing when the platform names no such folder. Touches no disk.
std::optional<QString> applicationFile(const QString &fileName);

} // namespace archvane
