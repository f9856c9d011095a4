#pragma once

#include "model/scan_item.h"
#include "scan/file_inspection.h"
#include "scan/rooted_path.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace archvane {

// One installed runtime or environment: a version of a version manager, a conda
// installation or one of its environments, a version of a framework runtime.
struct RuntimeFolder {
    QByteArray path; // native, link-free, on the volume
    QString name;    // "Python 3.8.10 (pyenv)", "conda: base"
    std::optional<QString> version;
    // For a conda installation: its environments' folder, which is not part of it.
    std::optional<QByteArray> excluded{};

    bool operator==(const RuntimeFolder &) const = default;
};

// The runtimes of the volume's fixed folders and of each home, in list order. Folders that
// are there but cannot be listed are appended to unreadable.
QList<RuntimeFolder> findRuntimes(const ScanVolume &volume, const QStringList &homes,
                                  QByteArrayList *unreadable = nullptr);

// The runtime as one item of kind runtime: its Mach-O files as the files of a package (the
// Intel-only ones its helpers). A conda folder whose packages were built for Intel
// (conda-meta's "subdir" is osx-64) needs Rosetta even where no file says so. Nothing when
// the folder holds no Mach-O file.
std::optional<ScanItem> runtimeItem(const ScanVolume &volume, const RuntimeFolder &runtime,
                                    QByteArrayList *unreadable = nullptr,
                                    QList<DamagedMachOFile> *damaged = nullptr);

} // namespace archvane
