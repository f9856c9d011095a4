#include "platform/json.h"

#include "platform/json_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace archvane::json {
namespace {

// Every member of the root object, each read by the reader as the kind its name says
// (s: string, i: integer, b: Boolean, n: null, anything else skipped), as text.
Result<std::vector<std::string>> readMembers(const QByteArray &text)
{
    return readDocument<std::vector<std::string>>(
        text, Error{QStringLiteral("no object")},
        [](Reader &reader, Value root) -> Result<std::vector<std::string>> {
            std::vector<std::string> seen;
            // The callback runs in document order and is called again for a repeated key, which is
            // why "sdup" yields two entries in the expected list.
            const Read read = reader.members(root, [&](std::string_view key, Value member) {
                std::string shown = std::string(key) + "=";
                Read outcome = Read::ok;
                if (key.starts_with('s')) {
                    QString text;
                    outcome = reader.string(member, text);
                    shown += text.toStdString();
                } else if (key.starts_with('i')) {
                    qint64 number = 0;
                    outcome = reader.integer(member, number);
                    shown += std::to_string(number);
                } else if (key.starts_with('b')) {
                    bool flag = false;
                    outcome = reader.boolean(member, flag);
                    shown += flag ? "true" : "false";
                } else if (key.starts_with('n')) {
                    // A null leaves the optional empty and a string fills it, so {"n":null} shows
                    // as "n=(none)" and {"nstring":"x"} as "nstring=x". The plain string and
                    // Boolean readers treat null as a wrong type instead.
                    std::optional<QString> text;
                    outcome = reader.optionalString(member, text);
                    shown += text ? text->toStdString() : "(none)";
                } else {
                    outcome = reader.skip(member);
                    shown += "skipped";
                }
                // A wrong type replaces the half-built text, since the variable read into holds no
                // value from the document. The outcome still goes back to members, and the walk
                // continues: in ValuesOfEveryType, "ifraction: wrong type" is followed by further
                // members.
                if (outcome == Read::wrongType)
                    shown = std::string(key) + ": wrong type";
                seen.push_back(shown);
                return outcome;
            });
            // Only a wrong type is turned into an error here, meaning that the root is no object.
            // After malformed input this lambda still returns what it has seen, and the tests
            // expect readDocument to answer with the syntax error instead.
            if (read == Read::wrongType)
                return Error{QStringLiteral("no object")};
            return seen;
        });
}

TEST(JsonRead, ValuesOfEveryType)
{
    const auto read = readMembers(
        R"( {"s":"a\"b\\c\/d\n\u00e4\ud83d\ude00","i":-42,"ibig":9007199254740993,
        "ifloat":1.5e2,"ipoint":5.0,"ifraction":1.25,"ihuge":1e300,"ilimit":9223372036854775808,
        "imin":-9223372036854775808,"b":true,"n":null,"nstring":"x","x":[1,[],{"k":[null]}],
        "s\u00e4":"key escaped","sdup":"1","sdup":"2","snumber":5,"bnull":null} )");
    ASSERT_TRUE(read) << read.error().message.toStdString();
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
        "bnull: wrong type",
    };
    EXPECT_EQ(*read, expected);
}

// The parser itself checks only what is read: every malformed value must be found also
// where the decoder skips it, or reads it as the wrong type.
TEST(JsonRead, MalformedDocumentsAreErrorsWhereverTheFaultIs)
{
    const char *const malformed[] = {
        "",         "   ",      "{",        "[1,]",     "{\"a\":1,}", "{\"a\" 1}",
        "{a:1}",    "[1 2]",    "01",       "-",        "1.",         "1e",
        "tru",      "nul",      "\"abc",    "\"a\\x\"", "\"\\u12\"",  "\"a\nb\"",
        "{} {}",    "[\"a\"]x", "{\"a\":}", "'a'",      "truex",      "[true false]",
        "\"\xff\"", "[1]]",
    };
    for (const char *text : malformed) {
        const QByteArray value(text);
        const QByteArray documents[] = {value, "{\"x\":" + value + ",\"i\":1}",
                                        "{\"s\":" + value + "}", "[{\"i\":" + value + "}]"};
        for (const QByteArray &document : documents) {
            SCOPED_TRACE(document.toStdString());
            const auto read = readMembers(document);
            ASSERT_FALSE(read);
            EXPECT_TRUE(read.error().message.startsWith(
                QStringLiteral("Die Daten sind kein gültiges JSON")))
                << read.error().message.toStdString();
        }
    }
    // A valid scalar or array at the root is the wrong kind of value, no fault of the text.
    for (const char *text : {"1", "\"a\"", "null", "[1,{}]"})
        EXPECT_EQ(readMembers(text).error().message, QStringLiteral("no object")) << text;
}

TEST(JsonRead, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    // A depth of 2 gives {"x":[[]]}. The key begins with x, so readMembers passes the arrays to
    // skip, and the depth limit has to hold there too.
    const auto nested = [](int depth) {
        return QByteArray("{\"x\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}");
    };
    EXPECT_FALSE(readMembers(nested(100000)));
    EXPECT_TRUE(readMembers(nested(500)));
}

// Each form whole, drained piece by piece in the middle of its containers as a document
// written out as it is made is, and handed on by the writer itself each time a buffer of 8
// bytes is full (a text longer than that grows it): the pieces make the same document.
TEST(JsonWriter, CompactAndIndentedForms)
{
    enum class Way { whole, drained, streamed };
    const auto write = [](Writer::Layout layout, Writer::Slashes slashes, Way way) {
        QByteArray out;
        const WriteBytes append = [&out](QByteArrayView bytes) -> Result<void> {
            out += bytes;
            return {};
        };
        Writer writer =
            way == Way::streamed ? Writer(layout, slashes, append, 8) : Writer(layout, slashes);
        const auto drain = [&] {
            if (way == Way::drained) {
                EXPECT_TRUE(writer.drain(append));
            }
        };
        writer.beginObject();
        writer.key(u"path");
        writer.string(u"/a \"b\"\t\u0001ü");
        drain();
        writer.key("list"); // a key spelled out in the program (json::Key)
        writer.beginArray();
        writer.integer(-7);
        drain();
        writer.boolean(true);
        writer.null();
        writer.endArray();
        writer.key(u"empty");
        writer.beginArray();
        drain();
        writer.endArray();
        writer.key("none");
        writer.beginObject();
        writer.endObject();
        writer.endObject();
        if (way != Way::streamed)
            return QByteArray(out + writer.take());
        EXPECT_TRUE(writer.finish());
        return out;
    };
    for (const Way way : {Way::whole, Way::drained, Way::streamed}) {
        SCOPED_TRACE(int(way));
        EXPECT_EQ(write(Writer::Layout::compact, Writer::Slashes::asWritten, way).toStdString(),
                  "{\"path\":\"/a \\\"b\\\"\\t\\u0001ü\",\"list\":[-7,true,null],\"empty\":[],"
                  "\"none\":{}}");
        EXPECT_EQ(write(Writer::Layout::indented, Writer::Slashes::escaped, way).toStdString(),
                  "{\n"
                  "    \"path\": \"\\/a \\\"b\\\"\\t\\u0001ü\",\n"
                  "    \"list\": [\n"
                  "        -7,\n"
                  "        true,\n"
                  "        null\n"
                  "    ],\n"
                  "    \"empty\": [],\n"
                  "    \"none\": {}\n"
                  "}\n");
    }
}

// Texts are copied several units at a time up to the first unit that needs more than a copy,
// and converted from there: each such unit is found, and written as JSON and UTF-8 want it,
// at every place of a text (first, last, each place in a word of units), as UTF-16 and as
// Latin-1, and what follows it is written as well.
TEST(JsonWriter, EveryUnitThatNeedsMoreThanACopyIsFoundWhereverItStands)
{
    const struct {
        const char16_t *unit;
        const char *asWritten;
        const char *escapedSlashes; // nothing: as written
        bool latin1;
    } cases[] = {
        {u"\u0001", "\\u0001", nullptr, true},
        {u"\u001f", "\\u001f", nullptr, true},
        {u"\n", "\\n", nullptr, true},
        {u"\"", "\\\"", nullptr, true},
        {u"\\", "\\\\", nullptr, true},
        {u"/", "/", "\\/", true},
        {u"\u007f", "\x7f", nullptr, true},
        {u"\u0080", "\xc2\x80", nullptr, true},
        {u"é", "\xc3\xa9", nullptr, true},
        {u"\u00ff", "\xc3\xbf", nullptr, true},
        {u"\u0100", "\xc4\x80", nullptr, false},
        {u"\u2028", "\xe2\x80\xa8", nullptr, false},
        {u"\U0001F600", "\xf0\x9f\x98\x80", nullptr, false},
        {u"\xd83d", "\xef\xbf\xbd", nullptr, false}, // a high surrogate alone
        {u"\xde00", "\xef\xbf\xbd", nullptr, false}, // a low surrogate alone
    };
    const QString plain = QStringLiteral("abcdefghijkl");
    for (const auto &c : cases) {
        const QString unit = QStringView(c.unit).toString(); // unpaired surrogates kept
        for (qsizetype at = 0; at <= plain.size(); ++at) {
            const QString text = plain.left(at) + unit + plain.mid(at) + unit;
            for (const auto slashes : {Writer::Slashes::asWritten, Writer::Slashes::escaped}) {
                SCOPED_TRACE(testing::Message()
                             << text.toStdString() << " slashes " << int(slashes));
                const QByteArray written = slashes == Writer::Slashes::escaped && c.escapedSlashes
                                               ? c.escapedSlashes
                                               : c.asWritten;
                const QByteArray expected = '"' + plain.left(at).toLatin1() + written +
                                            plain.mid(at).toLatin1() + written + '"';
                Writer wide(Writer::Layout::compact, slashes);
                wide.string(text);
                EXPECT_EQ(wide.take(), expected);
                if (c.latin1) {
                    const QByteArray latin1 = text.toLatin1();
                    Writer narrow(Writer::Layout::compact, slashes);
                    narrow.string(QLatin1StringView(latin1));
                    EXPECT_EQ(narrow.take(), expected);
                }
            }
        }
    }
}

// A writer that hands its document on stops at the first piece that does not go out: the
// caller learns it, no piece follows, and the end of the document says it failed.
TEST(JsonWriter, AWriterHandingItsDocumentOnStopsAtTheFirstFailure)
{
    int pieces = 0;
    Writer writer(
        Writer::Layout::compact, Writer::Slashes::asWritten,
        [&pieces](QByteArrayView) -> Result<void> {
            if (++pieces == 2)
                return Error{QStringLiteral("disk full")};
            return {};
        },
        16);
    writer.beginArray();
    for (int i = 0; i < 100 && !writer.failed(); ++i)
        writer.string(u"a text"); // with its quotes and comma 9 bytes: a piece each
    EXPECT_TRUE(writer.failed());
    writer.string(u"more");
    writer.endArray();
    const Result<void> finished = writer.finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().message, QStringLiteral("disk full"));
    EXPECT_EQ(pieces, 2);
}

TEST(JsonWriter, WhatItWritesReadsBack)
{
    const QString awkward = QStringLiteral("x\\y\"z/\r\n\u2028\U0001F600\u0000end");
    Writer writer;
    writer.beginObject();
    writer.key(u"s");
    writer.string(awkward);
    writer.key(u"i");
    // The smallest qint64 has no positive counterpart in the type, so writing it by negating first
    // would overflow.
    writer.integer(std::numeric_limits<qint64>::min());
    writer.endObject();
    const auto read = readMembers(writer.take());
    ASSERT_TRUE(read);
    const std::vector<std::string> expected{
        "s=" + awkward.toStdString(), "i=" + std::to_string(std::numeric_limits<qint64>::min())};
    EXPECT_EQ(*read, expected);
}

} // namespace
} // namespace archvane::json
