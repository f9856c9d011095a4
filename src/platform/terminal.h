#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace archvane {

// How wide the terminal that descriptor fd writes to is: COLUMNS when it holds a positive
// number (the user's own choice), else the terminal's size. Nothing when fd is no terminal
// (a pipe or a file: whoever reads it gets whole lines) or its size is unknown.
std::optional<int> terminalColumns(int fd);

// The cells a text takes on a terminal: two for an East Asian wide or fullwidth character,
// none for a combining mark or another character of no width, one for the rest. Control
// characters are expected to be escaped already.
int terminalCells(QStringView text);

// The text in at most `cells` cells, "…" standing for what was left out: from the middle
// (the start and the end of a path say most) or from the end. Never splits a character
// from its combining marks.
QString elidedInMiddle(const QString &text, int cells);
QString elidedAtEnd(const QString &text, int cells);

// The words of a text (split at spaces) in lines of at most `cells` cells each, for help
// texts laid out for a terminal of a known width; a word longer than a line is a line of
// its own.
QStringList wordLines(const QString &text, int cells);

} // namespace archvane
