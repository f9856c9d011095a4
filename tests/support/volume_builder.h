#pragma once

#include "support/temp_dir.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace archvane::test {

// Builds small Mac-like folder trees inside a temporary folder.
class VolumeBuilder {
public:
    explicit VolumeBuilder(const TempDir &dir) : m_dir(dir) {}

    QString path(const QString &relative) const { return m_dir.file(relative); }
    QString file(const QString &relative, const QByteArray &bytes = "data") const;
    QString folder(const QString &relative) const { return m_dir.mkdir(relative); }
    // A copy of a toolchain-built Mach-O fixture.
    QString machO(const QString &relative, const QString &fixture) const;
    QString script(const QString &relative) const;
    QString link(const QString &relative, const QString &target) const;
    QString fifo(const QString &relative) const;
    // An XML property list with the given dictionary body (<key>…</key><string>…</string>…).
    QString propertyList(const QString &relative, const QString &dictionaryBody) const;
    // A minimal application: Contents/Info.plist naming Contents/MacOS/<executable>.
    QString application(const QString &relative, const QString &fixture) const;

private:
    const TempDir &m_dir;
};

// Runs check in a child process without root rights when this process is root (folder
// permissions do not hold for root); true when check returned true.
bool runUnprivileged(const std::function<bool()> &check);
// Makes every folder on the way to path traversable for an unprivileged user.
void openForEveryone(const QString &path);

} // namespace archvane::test
