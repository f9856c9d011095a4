/*
 * Points both QSettings formats, in user and system scope, at the temporary folder on construction
 * and at a parking folder on destruction; the setting is process-wide, so the object created last
 * decides.
 */
#include "support/isolated_settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace archvane::test {

IsolatedSettings::IsolatedSettings() : m_path(m_dir.path())
{
    QStandardPaths::setTestModeEnabled(true);
    // Existing QSettings objects keep their files, so this object must be created before the code
    // under test opens its settings.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, m_path);
        QSettings::setPath(format, QSettings::SystemScope, m_path + QStringLiteral("/system"));
    }
}

IsolatedSettings::~IsolatedSettings()
{
    // Later QSettings objects must not write into the removed folder.
    const QString parked = QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                           QStringLiteral("/archvane-test-settings");
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, parked);
        QSettings::setPath(format, QSettings::SystemScope, parked + QStringLiteral("/system"));
    }
}

} // namespace archvane::test
