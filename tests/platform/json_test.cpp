#include "platform/json.h"

#include <gtest/gtest.h>

namespace archvane::json {
namespace {

TEST(JsonParse, ValuesOfEveryType)
{
    const auto parsed =
        parse(R"( {"s":"a\"b\\c\/d\n\u00e4\ud83d\ude00","i":-42,"big":9007199254740993,
        "f":1.5e2,"t":true,"n":null,"a":[1,[],{}],"o":{"k":false},"k":1,"k":2} )");
    ASSERT_TRUE(parsed) << parsed.error().message.toStdString();
    const Object &object = parsed->toObject();
    EXPECT_EQ(object.value(u"s").toString(), QStringLiteral("a\"b\\c/d\nä\U0001F600"));
    EXPECT_EQ(object.value(u"i").toInteger(), -42);
    EXPECT_EQ(object.value(u"big").toInteger(), 9007199254740993LL); // exact beyond 2^53
    EXPECT_EQ(object.value(u"f").toDouble(), 150.0);
    EXPECT_EQ(object.value(u"f").toInteger(), 150);
    EXPECT_TRUE(object.value(u"t").toBool());
    EXPECT_TRUE(object.value(u"n").isNull());
    EXPECT_EQ(object.value(u"a").toArray().size(), 3u);
    EXPECT_TRUE(object.value(u"o").toObject().contains(u"k"));
    EXPECT_EQ(object.value(u"k").toInteger(), 2); // a repeated key: the last one
    EXPECT_TRUE(object.value(u"missing").isUndefined());
    EXPECT_FALSE(object.value(u"s").isNull());
    EXPECT_EQ(parse("1.25")->toInteger(), std::nullopt);
    EXPECT_EQ(parse("1e300")->toInteger(), std::nullopt);
    EXPECT_EQ(parse(R"({"ä":1})")->toObject().value(u"ä").toInteger(), 1);
}

TEST(JsonParse, MalformedDocumentsAreErrors)
{
    const char *const documents[] = {
        "",      "   ",      "{",        "[1,]",     "{\"a\":1,}", "{\"a\" 1}",
        "{a:1}", "[1 2]",    "01",       "-",        "1.",         "1e",
        "tru",   "nul",      "\"abc",    "\"a\\x\"", "\"\\u12\"",  "\"a\nb\"",
        "{} {}", "[\"a\"]x", "{\"a\":}", "'a'",
    };
    for (const char *document : documents) {
        const auto parsed = parse(QByteArray(document));
        EXPECT_FALSE(parsed) << document;
        if (!parsed)
            EXPECT_TRUE(parsed.error().message.startsWith(
                QStringLiteral("The given data was not valid JSON")));
    }
}

TEST(JsonParse, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_FALSE(parse(deep));
    const QByteArray fine = QByteArray(500, '[') + QByteArray(500, ']');
    EXPECT_TRUE(parse(fine));
}

TEST(JsonWriter, CompactAndIndentedForms)
{
    const auto write = [](Writer &writer) {
        writer.beginObject();
        writer.key(u"path");
        writer.string(u"/a \"b\"\t\u0001ü");
        writer.key(u"list");
        writer.beginArray();
        writer.integer(-7);
        writer.boolean(true);
        writer.null();
        writer.endArray();
        writer.key(u"empty");
        writer.beginArray();
        writer.endArray();
        writer.key(u"none");
        writer.beginObject();
        writer.endObject();
        writer.endObject();
        return writer.take();
    };
    Writer compact(Writer::Layout::compact, Writer::Slashes::asWritten);
    EXPECT_EQ(
        write(compact).toStdString(),
        "{\"path\":\"/a \\\"b\\\"\\t\\u0001ü\",\"list\":[-7,true,null],\"empty\":[],\"none\":{}}");
    Writer indented(Writer::Layout::indented, Writer::Slashes::escaped);
    EXPECT_EQ(write(indented).toStdString(), "{\n"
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

TEST(JsonWriter, WhatItWritesParsesBack)
{
    const QString awkward = QStringLiteral("x\\y\"z/\r\n\u2028\U0001F600\u0000end");
    Writer writer;
    writer.beginArray();
    writer.string(awkward);
    writer.integer(std::numeric_limits<qint64>::min());
    writer.endArray();
    const auto parsed = parse(writer.take());
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->toArray().size(), 2u);
    EXPECT_EQ(parsed->toArray()[0].toString(), awkward);
    EXPECT_EQ(parsed->toArray()[1].toInteger(), std::numeric_limits<qint64>::min());
}

} // namespace
} // namespace archvane::json
