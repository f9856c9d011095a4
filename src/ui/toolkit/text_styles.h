#pragma once

#include <QFont>
#include <QString>

namespace archvane {

// The text styles of the views, from the largest to the smallest.
enum class TextStyle {
    largeTitle,
    title2,
    title3,
    headline,
    body,
    subheadline,
    callout,
    caption,
    caption2
};

// The font of a style; weight QFont::Normal keeps the style's own weight (headline is bold).
QFont textFont(TextStyle style, QFont::Weight weight = QFont::Normal);
// The same size in the fixed-pitch family (paths, commands, architecture summaries).
QFont monospacedFont(TextStyle style);

// A scanned file's text as a view lays it out: control characters as visible escapes
// ("\x0a", "\u202e"), so that a line break, an escape or a right-to-left override in a name
// neither hides the rest of it nor shows it reversed; at most kMaxShownLength characters, the
// rest cut off with "…". No screen holds more, and laying out a name or a path of a million
// characters, as a hostile bundle may declare, would stall the window.
inline constexpr qsizetype kMaxShownLength = 2048;
QString shownText(const QString &text);

} // namespace archvane
