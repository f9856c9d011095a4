#include "platform/json_array_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace archvane::json {
namespace {

struct Split {
    std::vector<std::string> batches;
    std::string rest;
    bool done = false;
};

// The document fed in pieces of the given size.
Split split(std::string_view text, size_t piece, qsizetype batchBytes)
{
    Split result;
    MemberArraySplitter splitter("items", batchBytes, 64, [&](const QByteArray &elements) {
        EXPECT_GE(elements.capacity(), elements.size() + 64);
        result.batches.push_back(elements.toStdString());
        return true;
    });
    for (size_t at = 0; at < text.size(); at += piece) {
        if (splitter.feed(text.substr(at, piece)) != MemberArraySplitter::State::splitting)
            break;
    }
    result.done = splitter.finish();
    result.rest = splitter.rest().toStdString();
    return result;
}

// Brackets, commas and escaped quotes inside strings, every kind of element, a member of
// the same name deeper down: split alike whatever the pieces it arrives in.
TEST(MemberArraySplitter, splitsTheElementsFromTheRestInAnyPieces)
{
    const std::string text =
        R"( {"a":"items","b":[1,{"items":[0]}] ,"items" : [ {"x":"]},\"\\"} , [1,[2]],"s\"]",)"
        R"(-1.5e3, true ,null ],"c":{}} )";
    const std::string rest = R"( {"a":"items","b":[1,{"items":[0]}] ,"items" : [],"c":{}} )";
    for (const size_t piece : {size_t(1), size_t(2), size_t(3), size_t(7), text.size()}) {
        SCOPED_TRACE(piece);
        const Split single = split(text, piece, 1);
        EXPECT_TRUE(single.done);
        EXPECT_EQ(single.rest, rest);
        EXPECT_EQ(single.batches,
                  (std::vector<std::string>{R"([{"x":"]},\"\\"}])", "[[1,[2]]]", R"(["s\"]"])",
                                            "[-1.5e3]", "[true]", "[null]"}));
        const Split whole = split(text, piece, 1 << 20);
        EXPECT_EQ(whole.rest, rest);
        EXPECT_EQ(whole.batches, (std::vector<std::string>{
                                     R"([{"x":"]},\"\\"},[1,[2]],"s\"]",-1.5e3,true,null])"}));
    }
    const Split empty = split(R"({"items":[ ]})", 1, 1);
    EXPECT_TRUE(empty.done);
    EXPECT_TRUE(empty.batches.empty());
    EXPECT_EQ(empty.rest, R"({"items":[]})");
}

// Texts the splitting cannot answer for are left to a parser of the whole document.
TEST(MemberArraySplitter, leavesEveryOtherShapeToTheWholeDocument)
{
    const char *const texts[] = {
        R"([{"items":[1]}])",           // no object at the root
        R"({"items":{"a":1}})",         // no array
        R"({"items":[1],"items":[2]})", // twice
        R"({"it\u0065ms":[1]})",        // a key with an escape
        R"({"items":[1,]})",
        R"({"items":[,1]})",
        R"({"items":[1,,2]})",
        R"({"items":[1 2]})",
        R"({"items":[{}{}]})",
        R"({"items":[1,2)", // cut short
        R"({"a":[1,2]})",   // no such member
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(split(text, 1, 1).done);
        EXPECT_FALSE(split(text, 1 << 20, 1 << 20).done);
    }
}

TEST(MemberArraySplitter, aBatchThatIsNotTakenEndsTheSplitting)
{
    int batches = 0;
    MemberArraySplitter splitter("items", 1, 64, [&](const QByteArray &) { return ++batches < 2; });
    EXPECT_EQ(splitter.feed(R"({"items":[1,2,3,4]})"), MemberArraySplitter::State::otherShape);
    EXPECT_EQ(batches, 2);
    EXPECT_TRUE(splitter.stopped());
    EXPECT_FALSE(splitter.finish());
}

} // namespace
} // namespace archvane::json
