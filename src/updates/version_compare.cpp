/*
 * Reads version texts as lists of numbers and lets the first differing position decide, so
 * whatever stands between the numbers only separates them.
 */
#include "updates/version_compare.h"

#include <QStringView>

#include <limits>
#include <optional>

namespace archvane {
namespace {

// A run of numeric characters as a number, or 0 for other numerals or an overflow.
qint64 runValue(QStringView run)
{
    qint64 value = 0;
    for (QChar c : run) {
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, as signed overflow is undefined: 9223372036854775807 still
        // fits, while a last digit of 8 lowers the bound to 922337203685477579 and gives 0.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

QList<qint64> versionComponents(const QString &version)
{
    QList<qint64> components;
    std::optional<qsizetype> runStart;
    qsizetype i = 0;
    while (i < version.size()) {
        char32_t codePoint = version.at(i).unicode();
        qsizetype width = 1;
        // Numerals outside the basic plane take two UTF-16 units and must be classified as one
        // code point; an unpaired surrogate is no number and ends a run.
        if (version.at(i).isHighSurrogate() && i + 1 < version.size() &&
            version.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(version.at(i), version.at(i + 1));
            width = 2;
        }
        if (QChar::isNumber(codePoint)) {
            if (!runStart)
                runStart = i;
        } else if (runStart) {
            components.append(runValue(QStringView(version).sliced(*runStart, i - *runStart)));
            runStart.reset();
        }
        i += width;
    }
    // A run that reaches the end has no following character to close it: the 10 of "1.10" is added
    // here.
    if (runStart)
        components.append(runValue(QStringView(version).sliced(*runStart)));
    return components;
}

bool isNewer(const QString &candidate, const QString &reference)
{
    const QList<qint64> a = versionComponents(candidate);
    const QList<qint64> b = versionComponents(reference);
    const qsizetype length = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 x = a.value(i, 0);
        const qint64 y = b.value(i, 0);
        if (x != y)
            return x > y;
    }
    // Equal lists, also two empty ones, make neither text newer.
    return false;
}

} // namespace archvane
