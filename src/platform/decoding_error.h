#pragma once

#include "platform/result.h"

namespace archvane::decoding {

// The messages of the three decoding failures of our stored JSON forms.
inline Error keyNotFound(const QString &key)
{
    return {QStringLiteral("No value associated with key \"%1\".").arg(key)};
}

inline Error typeMismatch(const QString &key, const char *expected)
{
    return {QStringLiteral("Expected to decode %1 for key \"%2\" but found another type.")
                .arg(QLatin1String(expected), key)};
}

inline Error dataCorrupted(const QString &key, const QString &what)
{
    return {QStringLiteral("The data for key \"%1\" is corrupted: %2").arg(key, what)};
}

} // namespace archvane::decoding
