#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <optional>

namespace archvane {

// Parses a property list in any of its forms: XML (UTF-8, or UTF-16 of either byte order
// after its byte-order mark), binary, or the old text form. Only a dictionary (with text keys)
// counts: anything else, and any parse error, gives nothing. Values become QString, qint64, double,
// bool, QDateTime, QByteArray, QVariantList and QVariantMap.
std::optional<QVariantMap> parsePropertyList(const QByteArray &bytes);

// Property lists met in practice are a few kilobytes; a larger file is no property list.
inline constexpr qint64 kMaxPropertyListFileSize = 8 * 1024 * 1024;

// The same for a file on disk: nothing when it cannot be read or is larger than
// kMaxPropertyListFileSize (which standard error is told).
std::optional<QVariantMap> readPropertyListFile(const QString &path);

} // namespace archvane
