#include "platform/control_characters.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

// What a terminal would obey, or show reversed, is escaped; every other character stays.
TEST(ControlCharacters, EscapesWhatATerminalWouldObeyAndNothingElse)
{
    struct Case {
        QString text;
        QString escaped;
        QString spaced;
    };
    const Case cases[] = {
        {u"plain Zürich → ok"_qs, u"plain Zürich → ok"_qs, u"plain Zürich → ok"_qs},
        {u"a\x1b[2Jb\n"_qs, u"a\\x1b[2Jb\\x0a"_qs, u"a [2Jb "_qs},
        {u"del\x7f c1\x9b"_qs, u"del\\x7f c1\\x9b"_qs, u"del  c1 "_qs},
        // Overrides, embeddings and isolates would reorder what follows them.
        {u"evil\u202etxt.app"_qs, u"evil\\u202etxt.app"_qs, u"evil txt.app"_qs},
        {u"\u202a\u202d\u2066\u2069"_qs, u"\\u202a\\u202d\\u2066\\u2069"_qs, u"    "_qs},
        // Their neighbours stay: a narrow no-break space, U+2065, U+206A, a right-to-left
        // mark (it overrides nothing).
        {u"\u202f\u2065\u206a\u200f"_qs, u"\u202f\u2065\u206a\u200f"_qs,
         u"\u202f\u2065\u206a\u200f"_qs},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(controlsEscaped(c.text), c.escaped) << c.text.toStdString();
        EXPECT_EQ(controlsAsSpaces(c.text), c.spaced) << c.text.toStdString();
    }
}

} // namespace
} // namespace archvane
