#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace archvane::fuzz {

// The readers under test take paths, so each input is written to one file per process,
// in memory-backed storage where there is some.
inline QString scratchFolder()
{
    static const QString folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        const QString path = base + QStringLiteral("/archvane-fuzz-%1").arg(::getpid());
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

inline void writeFile(const QString &path, const uint8_t *data, size_t size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        __builtin_trap(); // the harness itself is broken
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0)
            __builtin_trap();
        written += static_cast<size_t>(n);
    }
    ::close(fd);
}

// A broken invariant is a finding: stop here so libFuzzer keeps the input.
inline void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace archvane::fuzz
