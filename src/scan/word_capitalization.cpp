/*
 * Copies the text one character at a time, with a flag telling whether the next one starts a word.
 */
#include "scan/word_capitalization.h"

namespace archvane {

QString capitalizeWords(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool atWordStart = true;
    for (const QChar c : text) {
        if (c.isSpace()) {
            result.append(c);
            atWordStart = true;
            continue;
        }
        // Only white space starts a new word: "x-RAY" becomes "X-ray".
        result.append(atWordStart ? c.toUpper() : c.toLower());
        atWordStart = false;
    }
    return result;
}

} // namespace archvane
