/*
 * Measures and shortens text by the cells it takes on a terminal, not by its characters. cellsOf()
 * gives the width of one code point, and terminalCells() adds these up for all the other
 * functions. The eliding functions cut a text into graphemes, take whole ones from an end while
 * they fit, and reserve one cell for the ellipsis. wordLines() breaks only at spaces.
 */
#include "platform/terminal.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

namespace archvane {
namespace {

// Both ends belong to the range. The table below has to stay sorted and free of overlaps, because
// cellsOf() searches it by bisection.
struct Range {
    char32_t first;
    char32_t last;
};

// The characters of East Asian width W and F that terminals show in two cells.
constexpr std::array kWideRanges{
    Range{0x1100, 0x115F},   Range{0x231A, 0x231B},   Range{0x2329, 0x232A},
    Range{0x23E9, 0x23EC},   Range{0x23F0, 0x23F0},   Range{0x23F3, 0x23F3},
    Range{0x25FD, 0x25FE},   Range{0x2614, 0x2615},   Range{0x2648, 0x2653},
    Range{0x267F, 0x267F},   Range{0x2693, 0x2693},   Range{0x26A1, 0x26A1},
    Range{0x26AA, 0x26AB},   Range{0x26BD, 0x26BE},   Range{0x26C4, 0x26C5},
    Range{0x26CE, 0x26CE},   Range{0x26D4, 0x26D4},   Range{0x26EA, 0x26EA},
    Range{0x26F2, 0x26F3},   Range{0x26F5, 0x26F5},   Range{0x26FA, 0x26FA},
    Range{0x26FD, 0x26FD},   Range{0x2705, 0x2705},   Range{0x270A, 0x270B},
    Range{0x2728, 0x2728},   Range{0x274C, 0x274C},   Range{0x274E, 0x274E},
    Range{0x2753, 0x2755},   Range{0x2757, 0x2757},   Range{0x2795, 0x2797},
    Range{0x27B0, 0x27B0},   Range{0x27BF, 0x27BF},   Range{0x2B1B, 0x2B1C},
    Range{0x2B50, 0x2B50},   Range{0x2B55, 0x2B55},   Range{0x2E80, 0x303E},
    Range{0x3041, 0x33FF},   Range{0x3400, 0x4DBF},   Range{0x4E00, 0x9FFF},
    Range{0xA000, 0xA4CF},   Range{0xA960, 0xA97F},   Range{0xAC00, 0xD7A3},
    Range{0xF900, 0xFAFF},   Range{0xFE10, 0xFE19},   Range{0xFE30, 0xFE6F},
    Range{0xFF00, 0xFF60},   Range{0xFFE0, 0xFFE6},   Range{0x16FE0, 0x16FE4},
    Range{0x17000, 0x18CFF}, Range{0x1B000, 0x1B2FF}, Range{0x1F004, 0x1F004},
    Range{0x1F0CF, 0x1F0CF}, Range{0x1F18E, 0x1F18E}, Range{0x1F191, 0x1F19A},
    Range{0x1F200, 0x1F251}, Range{0x1F300, 0x1F64F}, Range{0x1F680, 0x1F6FF},
    Range{0x1F7E0, 0x1F7EB}, Range{0x1F90C, 0x1F9FF}, Range{0x1FA70, 0x1FAFF},
    Range{0x20000, 0x2FFFD}, Range{0x30000, 0x3FFFD},
};

int cellsOf(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return 0;
    default:
        break;
    }
    // These are letters by category, so the switch above doesn't catch them; they join the leading
    // consonant, which has already taken two cells.
    if (code >= 0x1160 && code <= 0x11FF) // the vowels and finals of a Hangul syllable
        return 0;
    // Finds the first range that doesn't end before code; code is wide only if that range has also
    // begun. For "A" (0x41) this is 0x1100 to 0x115F, which starts later, so the width is 1.
    const auto wide =
        std::lower_bound(kWideRanges.begin(), kWideRanges.end(), code,
                         [](const Range &range, char32_t c) { return range.last < c; });
    return wide != kWideRanges.end() && wide->first <= code ? 2 : 1;
}

// The text's characters with their marks, each as one piece.
QList<QStringView> graphemes(QStringView text)
{
    // The pieces are views into text, which has to outlive them.
    QList<QStringView> pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            pieces.append(text.mid(start, end - start));
        start = end;
    }
    return pieces;
}

const QString kEllipsis = QStringLiteral("\u2026");

// The leading pieces that fit in `cells` cells (all of them reversed when fromEnd).
QString fitting(const QList<QStringView> &pieces, int cells, bool fromEnd)
{
    QList<QStringView> taken;
    int used = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QStringView piece = pieces[fromEnd ? pieces.size() - 1 - i : i];
        const int width = terminalCells(piece);
        // Stops at the first piece that doesn't fit instead of trying narrower ones after it, so
        // the result is one unbroken stretch. Two wide characters in 3 cells give one of them, and
        // a cell stays free.
        if (used + width > cells)
            break;
        used += width;
        taken.append(piece);
    }
    if (fromEnd)
        std::reverse(taken.begin(), taken.end());
    QString text;
    for (const QStringView piece : taken)
        text += piece;
    return text;
}

} // namespace

std::optional<int> terminalColumns(int fd)
{
    if (::isatty(fd) != 1)
        return std::nullopt;
    if (const char *columns = std::getenv("COLUMNS")) {
        char *end = nullptr;
        const long value = std::strtol(columns, &end, 10);
        // Rejects an empty value, trailing characters ("80x") and numbers out of range, which also
        // keeps the cast to int lossless. A rejected value falls through to the terminal's own
        // size.
        if (end != columns && *end == '\0' && value > 0 && value <= 100000)
            return static_cast<int>(value);
    }
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return std::nullopt;
}

int terminalCells(QStringView text)
{
    int cells = 0;
    for (const char32_t code : text.toUcs4())
        cells += cellsOf(code);
    return cells;
}

QString elidedInMiddle(const QString &text, int cells)
{
    if (terminalCells(text) <= cells)
        return text;
    if (cells < 1)
        return QString();
    const QList<QStringView> pieces = graphemes(text);
    // One cell goes to the ellipsis, a third of the rest to the start. With 10 cells, 9 are kept:
    // 3 for the start and 6 for the end.
    const int kept = cells - 1;
    const int head = kept / 3;
    const QString start = fitting(pieces, head, false);
    // The end gets what the start really used, not its share: if a wide character left one of 3
    // cells free, the end has 7. The two can't overlap, since the whole text is wider than both
    // together.
    const QString end = fitting(pieces, kept - terminalCells(start), true);
    return start + kEllipsis + end;
}

QString elidedAtEnd(const QString &text, int cells)
{
    if (terminalCells(text) <= cells)
        return text;
    if (cells < 1)
        return QString();
    return fitting(graphemes(text), cells - 1, false) + kEllipsis;
}

QStringList wordLines(const QString &text, int cells)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space before the word. With 10 cells, "eins zwei" takes 9, and "drei" would
        // make it 14, so it starts a new line. An empty line takes a word of any width.
        if (!line.isEmpty() && terminalCells(line) + 1 + terminalCells(word) > cells) {
            lines.append(line);
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

} // namespace archvane
