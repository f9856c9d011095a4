/*
 * Checks by table how version strings are split into numbers and how two of them compare,
 * including text without digits, numerals that can't be used and versions of different length.
 */
#include "updates/version_compare.h"

#include <gtest/gtest.h>

namespace archvane {
namespace {

// Letters, dots and brackets only separate runs. The largest signed 64-bit number is still read,
// and one more makes the run 0 instead of clamping it; the runs after it still count.
TEST(VersionComponentsTest, ReadsRunsOfNumerals)
{
    struct Case {
        const char16_t *text;
        QList<qint64> expected;
    };
    const Case cases[] = {
        {u"1.2.3", {1, 2, 3}},
        {u"2.0b5", {2, 0, 5}},
        {u"10.15 (19A583)", {10, 15, 19, 583}},
        {u"version3", {3}},
        {u"", {}},
        {u"beta", {}},
        {u"..1..2..", {1, 2}},
        {u"007", {7}},
        {u"9223372036854775807", {9223372036854775807LL}},
        // Beyond 64 bits, or numerals other than ASCII digits: the run counts as 0.
        {u"9223372036854775808.1", {0, 1}},
        {u"1.\u0663", {1, 0}},     // Arabic-Indic three
        {u"2\u00B2.1", {0, 1}},    // superscript two joins the run
        {u"1\u00BD", {0}},         // vulgar fraction one half
        {u"4.\U0001D7D8", {4, 0}}, // mathematical double-struck zero (outside the BMP)
    };
    for (const Case &c : cases)
        EXPECT_EQ(versionComponents(QString::fromUtf16(c.text)), c.expected)
            << QString::fromUtf16(c.text).toStdString();
}

// Missing components count as 0, so 1.0 and 1.0.0 are equal in both directions. Letters carry no
// rank: "2.0 beta 3" reads as 2, 0, 3 and is therefore newer than 2.0, while 1.2a equals 1.2.
TEST(IsNewerTest, ComparesNumerically)
{
    struct Case {
        const char *candidate;
        const char *reference;
        bool newer;
    };
    const Case cases[] = {
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"2.10", "2.9", true},
        {"1.0", "1.0.0", false},
        {"1.0.0", "1.0", false},
        {"2.0 beta 3", "2.0", true},
        {"2.0", "2.0 beta 3", false},
        {"1.2a", "1.2", false},
        {"1.2", "1.2a", false},
        {"3.0.5", "3.1", false},
        {"1.0.1", "1.0", true},
        {"", "", false},
        {"1", "", true},
        {"", "0.0", false},
        {"1201", "1200", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isNewer(QString::fromUtf8(c.candidate), QString::fromUtf8(c.reference)), c.newer)
            << c.candidate << " vs " << c.reference;
    }
}

} // namespace
} // namespace archvane
