// Feeds arbitrary bytes to the folder scan's reader of a Python distribution's RECORD, as it
// lies in a library folder: what it claims must be among the names asked for, each once.
#include "platform/folder_handle.h"
#include "scan/package_metadata.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct LibraryFolder {
    QTemporaryDir dir;
    QString record;

    LibraryFolder()
    {
        if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("numfast-1.0.dist-info")))
            std::abort();
        record = dir.path() + QStringLiteral("/numfast-1.0.dist-info/RECORD");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LibraryFolder folder;
    QFile file(folder.record);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
        std::abort();
    file.close();
    const auto top = archvane::fs::FolderHandle::open(QFile::encodeName(folder.dir.path()));
    if (!top)
        std::abort();
    static const QSet<QString> wanted{QStringLiteral("numfast"), QStringLiteral("numfast.libs"),
                                      QStringLiteral("_cffi.so"), QStringLiteral("a"),
                                      QString(NAME_MAX, QLatin1Char('n'))};
    const QStringList names = archvane::pythonTopLevelNames(*top, "numfast-1.0.dist-info", wanted);
    QSet<QString> seen;
    for (const QString &name : names) {
        if (!wanted.contains(name) || seen.contains(name))
            std::abort();
        seen.insert(name);
    }
    return 0;
}
