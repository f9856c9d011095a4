#pragma once

#include <QString>

namespace archvane {

// A text as one query value: every character but the ASCII letters, digits and "-._~" is
// percent-encoded as UTF-8, so that "&", "=", "+", "#", "%" and spaces stay part of the
// value instead of ending it or starting another one.
QString encodeQueryValue(const QString &value);

} // namespace archvane
