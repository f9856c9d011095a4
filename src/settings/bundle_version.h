#pragma once

#include <QString>
#include <QVariantMap>

namespace archvane {

// The version text of the about tab: the short version string ("1.0" when absent or not
// a string), a space and the build number in parentheses ("1" when absent).
QString versionText(const QVariantMap &infoPropertyList);

// The information property list of the running application: on macOS the main bundle's
// Info.plist; elsewhere, where there is no bundle, the application version alone.
QVariantMap runningBundleInfo();

} // namespace archvane
