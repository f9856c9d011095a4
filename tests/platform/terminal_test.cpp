#include "platform/terminal.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

using namespace Qt::StringLiterals;

TEST(TerminalTest, CellsAreCountedAsATerminalShowsThem)
{
    const struct {
        QString text;
        int cells;
    } cases[] = {
        {u"Widget"_s, 6},
        {u"写真エディタ"_s, 12},      // wide: two cells each
        {u"Cafe\u0301"_s, 4},         // a combining accent takes none
        {u"\U0001F680 Start"_s, 8},   // an emoji beyond the BMP is wide
        {u"\uFF21\uFF22"_s, 4},       // fullwidth Latin letters
        {u"a\u200Bb"_s, 2},           // a zero-width space
        {u"\u1100\u1161\u11A8"_s, 2}, // a Hangul syllable of jamo
        {u"\u00E9\u00DF\u2013"_s, 3}, // accented, sharp s, dash: narrow
    };
    for (const auto &c : cases)
        EXPECT_EQ(terminalCells(c.text), c.cells) << c.text.toStdString();
}

TEST(TerminalTest, ShorteningKeepsCharactersWithTheirMarksAndStaysInItsCells)
{
    EXPECT_EQ(elidedInMiddle(u"/Applications/Utilities/Widget.app"_s, 16),
              u"/Appl\u2026Widget.app"_s);
    EXPECT_EQ(elidedAtEnd(u"Cafe\u0301 Kasse"_s, 5), u"Cafe\u0301\u2026"_s);
    // A wide character that does not fit whole is left out, not halved.
    EXPECT_EQ(elidedAtEnd(u"写真エディタ"_s, 4), u"写\u2026"_s);
    EXPECT_EQ(elidedInMiddle(u"short"_s, 16), u"short"_s);
    for (int cells = 1; cells < 20; ++cells) {
        EXPECT_LE(terminalCells(elidedInMiddle(u"/写真/エディタ/Cafe\u0301.app"_s, cells)), cells);
        EXPECT_LE(terminalCells(elidedAtEnd(u"写真エディタ Cafe\u0301"_s, cells)), cells);
    }
}

// Help texts are broken at spaces by the cells a line takes, not by its characters.
TEST(TerminalTest, WordLinesKeepToTheirCells)
{
    struct Case {
        QString text;
        int cells;
        QStringList lines;
    };
    const Case cases[] = {
        {u"one two three"_s, 7, {u"one two"_s, u"three"_s}},
        {u"one two three"_s, 6, {u"one"_s, u"two"_s, u"three"_s}},
        {u"  spaced   out  "_s, 20, {u"spaced out"_s}},
        {u"写真 エディタ"_s, 8, {u"写真"_s, u"エディタ"_s}},
        {u"a /a/very/long/path b"_s, 5, {u"a"_s, u"/a/very/long/path"_s, u"b"_s}},
        {QString(), 10, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wordLines(c.text, c.cells), c.lines) << c.text.toStdString();
}

} // namespace
} // namespace archvane
