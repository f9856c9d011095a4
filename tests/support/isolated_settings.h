#pragma once

#include <QTemporaryDir>

namespace archvane::test {

// Points QSettings and QStandardPaths at a fresh temporary folder for as long as it lives,
// so tests never read or write the real user's settings. Needs a QCoreApplication.
class IsolatedSettings {
public:
    IsolatedSettings();
    ~IsolatedSettings();
    IsolatedSettings(const IsolatedSettings &) = delete;
    IsolatedSettings &operator=(const IsolatedSettings &) = delete;

    const QString &path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace archvane::test
