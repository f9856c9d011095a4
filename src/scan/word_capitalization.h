#pragma once

#include <QString>

namespace archvane {

// First letter of every white-space separated word upper case, all other letters lower
// case; the white space itself is kept as it is.
QString capitalizeWords(const QString &text);

} // namespace archvane
