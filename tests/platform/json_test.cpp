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
                    std::optional<QString> text;
                    outcome = reader.optionalString(member, text);
                    shown += text ? text->toStdString() : "(none)";
                } else {
                    outcome = reader.skip(member);
                    shown += "skipped";
                }
                if (outcome == Read::wrongType)
                    shown = std::string(key) + ": wrong type";
                seen.push_back(shown);
                return outcome;
            });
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
    const auto nested = [](int depth) {
        return QByteArray("{\"x\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}");
    };
    EXPECT_FALSE(readMembers(nested(100000)));
    EXPECT_TRUE(readMembers(nested(500)));
}

// Each form whole, and drained piece by piece in the middle of its containers as a document
// written out as it is made is: the pieces make the same document.
TEST(JsonWriter, CompactAndIndentedForms)
{
    const auto write = [](Writer &writer, bool drained) {
        QByteArray out;
        const auto drain = [&] {
            if (!drained)
                return;
            const auto taken = writer.drain([&out](QByteArrayView bytes) -> Result<void> {
                out += bytes;
                return {};
            });
            EXPECT_TRUE(taken);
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
        return QByteArray(out + writer.take());
    };
    for (const bool drained : {false, true}) {
        SCOPED_TRACE(drained ? "drained" : "whole");
        Writer compact(Writer::Layout::compact, Writer::Slashes::asWritten);
        EXPECT_EQ(write(compact, drained).toStdString(),
                  "{\"path\":\"/a \\\"b\\\"\\t\\u0001ü\",\"list\":[-7,true,null],\"empty\":[],"
                  "\"none\":{}}");
        Writer indented(Writer::Layout::indented, Writer::Slashes::escaped);
        EXPECT_EQ(write(indented, drained).toStdString(),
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

TEST(JsonWriter, WhatItWritesReadsBack)
{
    const QString awkward = QStringLiteral("x\\y\"z/\r\n\u2028\U0001F600\u0000end");
    Writer writer;
    writer.beginObject();
    writer.key(u"s");
    writer.string(awkward);
    writer.key(u"i");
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
