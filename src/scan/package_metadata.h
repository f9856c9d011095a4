#pragma once

#include "platform/folder_handle.h"
#include "platform/read_only_file.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace archvane {

// The name and version a package gives itself in its metadata. Metadata files come from
// anywhere (a downloaded project, a registry): each is read up to a cap and only a short,
// printable name counts; without one the caller names the package after its folder.
struct PackageIdentity {
    QString name;
    std::optional<QString> version;
    std::optional<QString> bundleIdentifier; // a bundle's, from its Info.plist

    bool operator==(const PackageIdentity &) const = default;
};

// More than any real metadata file of these kinds holds (a package.json is a few
// kilobytes; a METADATA file's fields come before its long description).
inline constexpr qint64 kMaxPackageMetadataBytes = 1024 * 1024;
// A name or version longer than this is no name (npm allows 214 characters for a name).
inline constexpr qsizetype kMaxPackageFieldLength = 214;

// The field as it may be shown: trimmed, not empty, at most kMaxPackageFieldLength long,
// no control characters; nothing otherwise.
std::optional<QString> packageField(const QString &text);

// Each reader takes the walked folder, open, and a path below it ("web/package.json"); a file
// reached through a link is not read (a link planted as metadata is not the package's own).

// "name" and "version" of a package.json.
std::optional<PackageIdentity> readPackageJson(const fs::FolderHandle &top, QByteArrayView file);
// "Name:" and "Version:" of a Python distribution's METADATA or PKG-INFO.
std::optional<PackageIdentity> readPythonMetadata(const fs::FolderHandle &top, QByteArrayView file);
// spec.name and spec.version of a Ruby gem's .gemspec (assignments of quoted texts).
std::optional<PackageIdentity> readGemspec(const fs::FolderHandle &top, QByteArrayView file);
// CFBundleName (else the folder's name), CFBundleShortVersionString and CFBundleIdentifier
// of a bundle folder's Info.plist (Contents/, Resources/ or the folder itself).
std::optional<PackageIdentity> readBundleIdentity(const fs::FolderHandle &top,
                                                  QByteArrayView bundle);

// One question put to one file of a record: which of the wanted names it lists. The file is
// known by its identity, size and modification time, so a RECORD hard-linked into several
// library folders is the same file with the same lines.
struct RecordQuestion {
    ReadOnlyFile::Identity file;
    qint64 size = 0;
    qint64 modifiedMSecs = 0;
    char separator = 0; // how the file's lines end their path
    QSet<QString> wanted;

    bool operator==(const RecordQuestion &) const = default;
};
size_t qHash(const RecordQuestion &question, size_t seed = 0);
// The answers of one scan: the names each question found, in the order of the file.
using RecordAnswers = QHash<RecordQuestion, QStringList>;

// The top-level names below a Python library folder that a distribution's record
// (.dist-info or .egg-info) claims, of those in wanted: top_level.txt, and the first
// component of each RECORD path. Both capped like the metadata and read a block at a
// time: a RECORD of a million lines costs no more than the names it shares with wanted.
// A name longer than a file name can be is none. With answers, a file asked the same
// question before is not read again, and each new answer is kept there.
QStringList pythonTopLevelNames(const fs::FolderHandle &top, QByteArrayView record,
                                const QSet<QString> &wanted, RecordAnswers *answers = nullptr);

} // namespace archvane
