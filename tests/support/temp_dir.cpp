/*
 * Gives a test its own folder and the helpers to fill and read it. All paths are built on the
 * canonical folder path taken in the constructor, and the destructor makes the tree deletable
 * before the QTemporaryDir member removes it.
 */
#include "support/temp_dir.h"

#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

namespace archvane::test {

namespace {

// Gives every folder below path back its owner's permissions (links are not followed),
// so that a test that took them away does not leave an undeletable tree behind.
void restorePermissions(const QByteArray &path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    ::chmod(path.constData(), 0700);
    // The mode has to be restored before opendir(), which fails on a folder its owner may not
    // read.
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // Without this test the recursion would re-enter the same folder or climb out of the tree.
        if (name != "." && name != "..")
            restorePermissions(path + '/' + name);
    }
    ::closedir(dir);
}

} // namespace

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/archvane-test-XXXXXX"))
{
    m_dir.setAutoRemove(true);
    // Where the temporary directory is reached through a link, as on macOS, this gives the
    // resolved form, so paths match those of code that resolves links.
    m_path = QFileInfo(m_dir.path()).canonicalFilePath();
}

// The body runs before the members are destroyed, so permissions are back when m_dir deletes the
// tree.
TempDir::~TempDir() { restorePermissions(QFile::encodeName(m_path)); }

QString TempDir::file(const QString &relative) const
{
    return m_path + QLatin1Char('/') + relative;
}

QString TempDir::write(const QString &relative, const QByteArray &bytes) const
{
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    out.write(bytes);
    return path;
}

QString TempDir::mkdir(const QString &relative) const
{
    const QString path = file(relative);
    QDir().mkpath(path);
    return path;
}

QString fixturePath(const QString &name)
{
    return QStringLiteral(ARCHVANE_FIXTURE_DIR) + QLatin1Char('/') + name;
}

std::optional<QByteArray> readFile(const QString &path)
{
    return fs::readAll(path, qint64(1) << 30);
}

} // namespace archvane::test
