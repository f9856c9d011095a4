/*
 * Drives the JSON reader Stream through a source callback and compares what comes out as lines of
 * text. One readMembers overload walks the root object and records a line per member; the other
 * cuts a byte array into pieces and feeds them to the first. The tests vary value kinds, malformed
 * text, depth, value length and source failures, then look at the recorded lines or the error
 * message. Each document gets its own Stream, because the source keeps its position in the text.
 */
#include "platform/json_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace archvane::json {
namespace {

// Every member of the root object, each read as the kind its name says (s: string,
// i: integer, b: Boolean, n: string or null, anything else skipped), as text.
Result<std::vector<std::string>> readMembers(Stream &stream)
{
    return stream.readDocument<std::vector<std::string>>(
        Error{QStringLiteral("no object")}, [](Stream &reader) -> Result<std::vector<std::string>> {
            std::vector<std::string> seen;
            const Read read = reader.members([&](std::string_view key) {
                std::string shown = std::string(key) + "=";
                Read outcome = Read::ok;
                // The first letter of the key alone picks the reading call, so a key can ask for a
                // kind its value lacks: "snumber":5 is read as a string and "bnull":null as a
                // Boolean, and both give wrongType.
                if (key.starts_with('s')) {
                    QString text;
                    outcome = reader.string(text);
                    shown += text.toStdString();
                } else if (key.starts_with('i')) {
                    qint64 number = 0;
                    outcome = reader.integer(number);
                    shown += std::to_string(number);
                } else if (key.starts_with('b')) {
                    bool flag = false;
                    outcome = reader.boolean(flag);
                    shown += flag ? "true" : "false";
                } else if (key.starts_with('n')) {
                    std::optional<QString> text;
                    outcome = reader.optionalString(text);
                    shown += text ? text->toStdString() : "(none)";
                } else {
                    outcome = reader.skip();
                    shown += "skipped";
                }
                // The text built so far holds only the variable's starting value here, so it is
                // replaced. The key view is used again after the value was read and must still be
                // valid then.
                if (outcome == Read::wrongType)
                    shown = std::string(key) + ": wrong type";
                seen.push_back(shown);
                // A member's wrongType does not end the walk: the expected lines go on after
                // "ifraction: wrong type".
                return outcome;
            });
            // wrongType from members() itself stands for a root that is no object, such as 1 or
            // null.
            if (read == Read::wrongType)
                return Error{QStringLiteral("no object")};
            return seen;
        });
}

// The document as a source hands it over: all at once, or chunk bytes at a time, so that
// every token of it is split across reads somewhere.
Result<std::vector<std::string>> readMembers(const QByteArray &text, qint64 chunk)
{
    qsizetype offset = 0;
    Stream stream([&](char *buffer, qint64 capacity) -> Result<qint64> {
        // The smallest of the buffer's room, the chunk and the bytes left. With 10 bytes and chunk
        // 3 the reads give 3, 3, 3, 1 and then 0, which marks the end of the input. The cast is
        // needed because std::min over a list wants a single type.
        const qint64 count = std::min({capacity, chunk, qint64(text.size() - offset)});
        std::memcpy(buffer, text.constData() + offset, static_cast<size_t>(count));
        offset += count;
        return count;
    });
    return readMembers(stream);
}

// 1 splits every escape and multi-byte character, 3 cuts at shifting places, and the maximum
// leaves the buffer's capacity as the only limit.
const qint64 kChunks[] = {1, 3, std::numeric_limits<qint64>::max()};

TEST(JsonStream, ValuesOfEveryTypeInAnyChunks)
{
    // A raw string, so the backslash escapes reach the reader undecoded, while the text of "sutf8"
    // arrives as plain UTF-8 bytes.
    const QByteArray document =
        R"( {"s":"a\"b\\c\/d\n\u00e4\ud83d\ude00","i":-42,"ibig":9007199254740993,
        "ifloat":1.5e2,"ipoint":5.0,"ifraction":1.25,"ihuge":1e300,"ilimit":9223372036854775808,
        "imin":-9223372036854775808,"b":true,"n":null,"nstring":"x","x":[1,[],{"k":[null]}],
        "s\u00e4":"key escaped","sdup":"1","sdup":"2","snumber":5,"sutf8":"Grüße 😀","bfalse":false,"bnull":null} )";
    // In document order. An integer may be written with a fraction or exponent if its value is
    // whole: 1.5e2 is 150, but 1.25 is refused. 9223372036854775808 is one above the largest
    // qint64, while its negative is exactly the smallest.
    const std::vector<std::string> expected{
        "s=a\"b\\c/d\nä\U0001F600",
        "i=-42",
        "ibig=9007199254740993", // exact beyond 2^53
        "ifloat=150",
        "ipoint=5",
        "ifraction: wrong type",
        "ihuge: wrong type",
        "ilimit: wrong type",
        "imin=-9223372036854775808",
        "b=true",
        "n=(none)",
        "nstring=x",
        "x=skipped",
        "sä=key escaped",
        "sdup=1",
        "sdup=2", // each member is seen; the decoders keep the last
        "snumber: wrong type",
        "sutf8=Grüße 😀",
        "bfalse=false",
        "bnull: wrong type",
    };
    for (const qint64 chunk : kChunks) {
        SCOPED_TRACE(chunk);
        const auto read = readMembers(document, chunk);
        ASSERT_TRUE(read) << read.error().message.toStdString();
        EXPECT_EQ(*read, expected);
    }
}

// Every malformed value is found wherever it is: skipped, read as the wrong type, or read.
TEST(JsonStream, MalformedDocumentsAreErrorsWhereverTheFaultIs)
{
    // 1e400 belongs here because it is beyond the range of a double, whereas 1e300 in the test
    // above is only the wrong type for an integer.
    const char *const malformed[] = {
        "",
        "   ",
        "{",
        "[1,]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{a:1}",
        "[1 2]",
        "01",
        "-",
        "1.",
        "1e",
        "+1",
        ".5",
        "1e400",
        "tru",
        "nul",
        "\"abc",
        "\"a\\x\"",
        "\"\\u12\"",
        "\"a\nb\"",
        "{} {}",
        "[\"a\"]x",
        "{\"a\":}",
        "'a'",
        "truex",
        "[true false]",
        "\"\xff\"",
        "[1]]",
        "\"\\ud800\"",
        "\"\\udc00\"",
        "\"\\ud800\\u0041\"",
        "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"",
        "[,1]",
        "{\"a\":1 \"b\":2}",
        "{\"\x01\":1}",
        "\xef\xbb\xbf{}",
        "nullx",
        "[1,,2]",
    };
    for (const char *text : malformed) {
        const QByteArray value(text);
        // Puts the fault at the root, in a skipped member, inside a skipped array, and under keys
        // read as string, optional string and Boolean. In {"s":01} the number is also the wrong
        // type for s, yet the syntax error must win.
        const QByteArray documents[] = {value,
                                        "{\"x\":" + value + ",\"i\":1}",
                                        "{\"s\":" + value + "}",
                                        "{\"x\":[1," + value + "]}",
                                        "{\"n\":" + value + "}",
                                        "{\"b\":" + value + "}"};
        for (const QByteArray &document : documents) {
            for (const qint64 chunk : kChunks) {
                SCOPED_TRACE(document.toStdString() + " in chunks of " + std::to_string(chunk));
                const auto read = readMembers(document, chunk);
                ASSERT_FALSE(read);
                EXPECT_TRUE(read.error().message.startsWith(
                    QStringLiteral("Die Daten sind kein gültiges JSON")))
                    << read.error().message.toStdString();
            }
        }
    }
    // A valid scalar or array at the root is the wrong kind of value, no fault of the text.
    for (const char *text : {"1", "\"a\"", "null", "[1,{}]", " -0.5e-3 "})
        EXPECT_EQ(readMembers(text, 1).error().message, QStringLiteral("no object")) << text;
}

TEST(JsonStream, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    const auto nested = [](int depth) {
        return QByteArray("{\"x\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}");
    };
    // The brackets are balanced, so depth is the only ground for refusal. The two calls put the
    // limit between 500 and 100000 without fixing it.
    EXPECT_FALSE(readMembers(nested(100000), 4096));
    EXPECT_TRUE(readMembers(nested(500), 4096));
}

// A document many times the chunk is read through, whatever it holds; only a single value
// longer than the limit is refused, as no value can make the reader hold more.
TEST(JsonStream, HoldsAValueAtATimeNotTheDocument)
{
    // The items alone come to about 2.7 million bytes, all in one skipped member.
    QByteArray many = "{\"x\":[";
    for (int i = 0; i < 200000; ++i)
        many += "\"item " + QByteArray::number(i) + "\",";
    // The closing item has no comma after it, since a trailing one would be malformed. The string
    // under s stays 16 bytes below the limit.
    many += "\"last\"], \"s\":\"" + QByteArray(kMaxStreamValueBytes - 16, 'a') + "\"}";
    const auto read = readMembers(many, std::numeric_limits<qint64>::max());
    ASSERT_TRUE(read) << read.error().message.toStdString();
    EXPECT_EQ(read->size(), 2u);

    // The number starts with 1 because a leading zero would be a syntax error and hide the length
    // check. Both values sit under x, so the limit holds for skipped values too.
    const QByteArray tooLong[] = {"\"" + QByteArray(kMaxStreamValueBytes + 1, 'a') + "\"",
                                  "1" + QByteArray(kMaxStreamValueBytes + 1, '0')};
    for (const QByteArray &value : tooLong) {
        const auto refused = readMembers("{\"x\":" + value + "}", 65536);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message,
                  QStringLiteral("a value longer than %1 bytes").arg(kMaxStreamValueBytes));
    }
}

TEST(JsonStream, AFaultOfTheSourceIsTheReason)
{
    int calls = 0;
    Stream stream([&](char *buffer, qint64) -> Result<qint64> {
        // The first call delivers an unfinished string, which forces a second read. Had that
        // returned 0, the text would merely be cut short and count as malformed; the error must
        // come through instead.
        if (calls++ > 0)
            return Error{QStringLiteral("Input/output error")};
        // Exactly the 9 characters of the literal, without its terminating null.
        std::memcpy(buffer, "{\"s\":\"abc", 9);
        return qint64(9);
    });
    const auto read = readMembers(stream);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, QStringLiteral("Input/output error"));
}

} // namespace
} // namespace archvane::json
