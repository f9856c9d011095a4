/*
 * Fills a TempDir with the files, links and bundles a scan may meet, and runs checks under
 * ordinary user rights. The builder holds only a reference, so the TempDir must outlive it. For a
 * check under root, openForEveryone() has to open the way to the folder before runUnprivileged()
 * runs.
 */
#include "support/volume_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace archvane::test {

QString VolumeBuilder::file(const QString &relative, const QByteArray &bytes) const
{
    return m_dir.write(relative, bytes);
}

QString VolumeBuilder::machO(const QString &relative, const QString &fixture) const
{
    QFile source(fixturePath(fixture));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << fixture.toStdString();
    return m_dir.write(relative, source.readAll());
}

QString VolumeBuilder::script(const QString &relative) const
{
    const QString path = m_dir.write(relative, "#!/bin/sh\necho hello\n");
    ::chmod(QFile::encodeName(path).constData(), 0755);
    return path;
}

QString VolumeBuilder::link(const QString &relative, const QString &target) const
{
    const QString path = m_dir.file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The target is stored as given and need not exist, so dangling links can be made; a relative
    // target counts from the link's own folder.
    EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()),
              0)
        << path.toStdString();
    return path;
}

QString VolumeBuilder::fifo(const QString &relative) const
{
    const QString path = m_dir.file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0) << path.toStdString();
    return path;
}

QString VolumeBuilder::propertyList(const QString &relative, const QString &dictionaryBody) const
{
    // The body is inserted unescaped, so the caller must pass valid XML.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<plist version=\"1.0\"><dict>%1</dict></plist>\n")
                             .arg(dictionaryBody);
    return m_dir.write(relative, text.toUtf8());
}

QString VolumeBuilder::application(const QString &relative, const QString &fixture) const
{
    // "Apps/My.Tool.app" gives "My.Tool", used both as CFBundleExecutable and as the file name in
    // Contents/MacOS, so the two agree.
    const QString name = QFileInfo(relative).completeBaseName();
    propertyList(relative + QStringLiteral("/Contents/Info.plist"),
                 QStringLiteral("<key>CFBundleExecutable</key><string>%1</string>").arg(name));
    machO(relative + QStringLiteral("/Contents/MacOS/") + name, fixture);
    return m_dir.file(relative);
}

bool runUnprivileged(const std::function<bool()> &check)
{
    if (::geteuid() != 0)
        return check();
    // The check runs on a copy of this process's memory: what it changes there is lost, and only
    // the exit code comes back.
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr gid_t nobodyGroup = 65534;
        constexpr uid_t nobody = 65534;
        // Groups go first, since after setuid() the process has no right to change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGroup) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    // A false check (1), a failed drop of rights (2) and a crash all come back as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void openForEveryone(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    while (!current.isEmpty() && current != QLatin1String("/")) {
        struct stat info {};
        // Bits are only added: 0700 becomes 0755, while 01777 stays as it is.
        if (::stat(QFile::encodeName(current).constData(), &info) == 0 && S_ISDIR(info.st_mode))
            ::chmod(QFile::encodeName(current).constData(), (info.st_mode & 07777) | 0755);
        current = QFileInfo(current).absolutePath();
    }
}

} // namespace archvane::test
