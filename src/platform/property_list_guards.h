#pragma once

#include <QByteArrayView>

namespace archvane {

// Property lists nest at most this deep; deeper ones are refused, not parsed.
inline constexpr int kMaxPropertyListDepth = 128;
// A binary list may name one object many times; the tree built from it holds at most this
// many nodes (an XML list within the file size limit cannot describe more either).
inline constexpr quint64 kMaxPropertyListNodes = quint64(1) << 20;

// Checks run before a list is handed to the parsing library, for inputs that would crash
// it, exhaust the stack or expand into more memory than the machine has. Lists whose
// structure is broken in other ways pass, and the library refuses them.

// A binary list whose tree fits the depth and node limits and whose text objects hold no
// NUL character (the library aborts the process on such a dictionary key).
bool binaryListIsSafeToParse(QByteArrayView bytes);

// An XML list whose elements nest no deeper than the depth limit allows.
bool xmlListIsSafeToParse(QByteArrayView bytes);

} // namespace archvane
