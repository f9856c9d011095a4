#pragma once

#include <QStringView>
#include <QVariantMap>

#include <optional>

namespace archvane {

// Reads a property list in the old text form: a dictionary { key = value; ... } whose values
// are strings (quoted with " or ', or bare), arrays ( a, b ), dictionaries and <hex> data,
// with // and /* */ comments. Only a dictionary at the top counts. Strings become QString,
// data QByteArray, arrays QVariantList and dictionaries QVariantMap; anything malformed,
// or nested deeper than property lists may be, gives nothing.
std::optional<QVariantMap> parseTextPropertyList(QStringView text);

} // namespace archvane
