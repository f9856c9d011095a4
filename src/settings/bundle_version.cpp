/*
 * Reads the running application's property list and turns its two version entries into one text.
 * Without a readable Info.plist the map holds only the short version, so versionText fills in the
 * build: "2.3" becomes "2.3 (1)".
 */
#include "settings/bundle_version.h"

#include "platform/property_list.h"

#include <QCoreApplication>

namespace archvane {

QString versionText(const QVariantMap &info)
{
    const QVariant shortVersion = info.value(QStringLiteral("CFBundleShortVersionString"));
    const QVariant build = info.value(QStringLiteral("CFBundleVersion"));
    const QString shortText = shortVersion.typeId() == QMetaType::QString ? shortVersion.toString()
                                                                          : QStringLiteral("1.0");
    // Unlike the short version, a build of another type is converted, so the number 42 shows as
    // "42".
    const QString buildText = build.isValid() ? build.toString() : QStringLiteral("1");
    return shortText + QStringLiteral(" (") + buildText + QLatin1Char(')');
}

QVariantMap runningBundleInfo()
{
#ifdef Q_OS_MACOS
    // <bundle>/Contents/MacOS/<executable> → <bundle>/Contents/Info.plist
    const QString plist = QCoreApplication::applicationDirPath() + QStringLiteral("/../Info.plist");
    if (const auto info = readPropertyListFile(plist))
        return *info;
#endif
    // Also reached on macOS when the property list cannot be read.
    const QString version = QCoreApplication::applicationVersion();
    return {{QStringLiteral("CFBundleShortVersionString"),
             version.isEmpty() ? QStringLiteral(ARCHVANE_VERSION) : version}};
}

} // namespace archvane
