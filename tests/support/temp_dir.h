#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace archvane::test {

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const QString &path() const { return m_path; }
    // Absolute path of a relative name inside the folder.
    QString file(const QString &relative) const;
    // Writes bytes to a relative path, creating the parent folders; returns the absolute path.
    QString write(const QString &relative, const QByteArray &bytes) const;
    // Creates a folder (with parents); returns the absolute path.
    QString mkdir(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The whole of a file the test made or a fixture (up to 1 GiB); nothing when unreadable.
std::optional<QByteArray> readFile(const QString &path);

// Path of a Mach-O fixture made by the toolchain at build time (tests/fixtures).
QString fixturePath(const QString &name);

} // namespace archvane::test
