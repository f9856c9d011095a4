#pragma once

#include "support/temp_dir.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace archvane::test {

enum class PlistFormat { xml, binary };

// Writes a property list (strings, integers, reals, booleans, lists, dictionaries).
QByteArray encodePropertyList(const QVariantMap &values, PlistFormat format);

// Builds a bundle folder on disk, one part at a time.
class BundleBuilder {
public:
    // relative is the bundle's path inside the temporary folder, e.g. "Editor.app".
    BundleBuilder(const TempDir &dir, const QString &relative);

    const QString &path() const { return m_path; }
    QString file(const QString &relative) const;

    // Contents/Info.plist (or another place, for bundles without a Contents folder).
    BundleBuilder &infoPlist(const QVariantMap &values, PlistFormat format = PlistFormat::xml,
                             const QString &relative = QStringLiteral("Contents/Info.plist"));
    BundleBuilder &write(const QString &relative, const QByteArray &bytes);
    // A copy of a toolchain-built fixture (see fixturePath) or of any file.
    BundleBuilder &copyFixture(const QString &relative, const QString &fixture);
    BundleBuilder &copyFile(const QString &relative, const QString &source);
    BundleBuilder &mkdir(const QString &relative);
    BundleBuilder &symlink(const QString &relative, const QString &target);

private:
    QString m_path;
};

} // namespace archvane::test
