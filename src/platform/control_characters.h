#pragma once

#include <QString>

namespace archvane {

// Control characters are the C0 set (U+0000–U+001F, with line feed, carriage return, tab
// and escape), DEL (U+007F), the C1 set (U+0080–U+009F) and the bidirectional embeddings,
// overrides and isolates (U+202A–U+202E, U+2066–U+2069). Text from a scanned volume may
// hold any of them; where it is written as text they would end lines, start terminal
// commands or show the text after them reversed ("evil\u202Etxt.app" reads as "evilppa.txt").
bool isControlCharacter(QChar c);

// Every control character replaced by a space: the text stays on its line.
QString controlsAsSpaces(QString text);

// Every control character written as a visible escape ("\x1b", "\x0a", "\x9b", "\u202e");
// the rest unchanged. For a terminal, which would otherwise obey them.
QString controlsEscaped(const QString &text);

} // namespace archvane
