/*
 * Maps the text styles to fonts and prepares foreign text for display. Both font functions take
 * their size from one table, so a style has the same pixel size in the proportional and the
 * fixed-pitch family.
 */
#include "ui/toolkit/text_styles.h"

#include "platform/control_characters.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace archvane {
namespace {

struct StyleMetrics {
    int pixelSize;
    QFont::Weight weight;
};

StyleMetrics metrics(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return {26, QFont::Normal};
    case TextStyle::title2:
        return {18, QFont::Normal};
    case TextStyle::title3:
        return {15, QFont::Normal};
    case TextStyle::headline:
        return {13, QFont::Bold};
    case TextStyle::body:
        return {13, QFont::Normal};
    case TextStyle::subheadline:
        return {12, QFont::Normal};
    case TextStyle::callout:
        return {12, QFont::Normal};
    case TextStyle::caption:
        return {11, QFont::Normal};
    case TextStyle::caption2:
        return {10, QFont::Normal};
    }
    // Reached only by a value outside the enum, which is then treated like body. The switch has no
    // default, so compilers can warn about a new style without a case.
    return {13, QFont::Normal};
}

} // namespace

QFont textFont(TextStyle style, QFont::Weight weight)
{
    const StyleMetrics m = metrics(style);
    QFont font = QGuiApplication::font();
    font.setPixelSize(m.pixelSize);
    // Normal doubles as "not given", so a headline cannot be made normal through this parameter:
    // it stays bold.
    font.setWeight(weight == QFont::Normal ? m.weight : weight);
    return font;
}

QFont monospacedFont(TextStyle style)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Only the size is taken over: a headline is not bold here.
    font.setPixelSize(metrics(style).pixelSize);
    return font;
}

QString shownText(const QString &text)
{
    // Escaped first, cut after: an escape is several characters, and the text beyond the
    // limit is never looked at.
    const bool longer = text.size() > kMaxShownLength;
    // Escaping can lengthen the text past the limit again: 2048 line breaks become 8192 characters
    // as "\x0a", hence the second check and cut.
    const QString shown = controlsEscaped(longer ? text.left(kMaxShownLength) : text);
    if (!longer && shown.size() <= kMaxShownLength)
        return shown;
    // Not between the two halves of a surrogate pair.
    const qsizetype cut =
        shown.at(kMaxShownLength - 1).isHighSurrogate() ? kMaxShownLength - 1 : kMaxShownLength;
    return shown.left(cut) + QChar(0x2026);
}

} // namespace archvane
