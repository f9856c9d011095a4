/*
 * Tests text one UTF-16 unit at a time; both rewriters share that test, so they agree on what
 * counts.
 */
#include "platform/control_characters.h"

#include <algorithm>

namespace archvane {

bool isControlCharacter(QChar c)
{
    const char16_t code = c.unicode();
    // Surrogates (0xD800 to 0xDFFF) fall in none of these ranges, so characters beyond U+FFFF stay
    // whole.
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || (code >= 0x202a && code <= 0x202e) ||
           (code >= 0x2066 && code <= 0x2069);
}

QString controlsAsSpaces(QString text)
{
    std::replace_if(text.begin(), text.end(), isControlCharacter, QLatin1Char(' '));
    return text;
}

QString controlsEscaped(const QString &text)
{
    if (std::none_of(text.begin(), text.end(), isControlCharacter))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (QChar c : text) {
        // A backslash already in the text is not doubled, so a literal "\x0a" and an escaped line
        // feed come out alike.
        if (isControlCharacter(c))
            escaped += c.unicode() > 0xff
                           ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                           : QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

} // namespace archvane
