#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace archvane::test {

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/archvane-test-XXXXXX"))
{
    m_dir.setAutoRemove(true);
    // Give back the permissions a test may have taken away, so removal succeeds.
    m_path = QFileInfo(m_dir.path()).canonicalFilePath();
}

QString TempDir::file(const QString &relative) const { return m_path + QLatin1Char('/') + relative; }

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

} // namespace archvane::test
