#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <optional>

namespace archvane {

// Parses an XML or binary property list. Only a dictionary (with text keys) counts:
// anything else, and any parse error, gives nothing. Values become QString, qint64,
// double, bool, QDateTime, QByteArray, QVariantList and QVariantMap.
std::optional<QVariantMap> parsePropertyList(const QByteArray &bytes);

// The same for a file on disk (nothing when it cannot be read).
std::optional<QVariantMap> readPropertyListFile(const QString &path);

} // namespace archvane
