#pragma once

#include <QFont>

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

} // namespace archvane
