// Feeds arbitrary bytes to discovery as a launch property list on a small volume that holds
// one tool, /usr/local/bin/tool, and one application program.
#include "scan/discovery.h"
#include "scan/rooted_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Volume {
    QTemporaryDir dir;
    QString propertyList;

    Volume()
    {
        if (!dir.isValid())
            std::abort();
        for (const char *path : {"/usr/local/bin/tool", "/Applications/A.app/Contents/MacOS/A"}) {
            const QString file = dir.path() + QLatin1String(path);
            QDir().mkpath(file.left(file.lastIndexOf(QLatin1Char('/'))));
            QFile(file).open(QIODevice::WriteOnly);
        }
        QDir().mkpath(dir.path() + QStringLiteral("/Library/LaunchDaemons"));
        propertyList = dir.path() + QStringLiteral("/Library/LaunchDaemons/fuzz.plist");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Volume volume;
    QFile file(volume.propertyList);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
        std::abort();
    file.close();
    static const archvane::ScanVolume scanVolume(
        archvane::ScanLocations{volume.dir.path(), std::nullopt});
    const auto program =
        archvane::readLaunchServiceProgram(scanVolume, archvane::nativePath(volume.propertyList));
    // A program is always one on the scanned volume: below its root, or the root itself ("/"
    // names a folder, which the engine's Mach-O pre-test then passes over).
    if (program && program->path != volume.dir.path() &&
        !program->path.startsWith(volume.dir.path() + QLatin1Char('/')))
        std::abort();
    return 0;
}
