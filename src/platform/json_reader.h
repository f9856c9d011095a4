#pragma once

#include "platform/result.h"
#include "platform/shared_texts.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <utility>

namespace archvane::json {

// Reads our large JSON documents (the scan cache, JSON reports) front to back with
// simdjson's On-Demand parser: values are decoded straight into the records that hold
// them, and no tree of the document is ever built.
//
// The parser checks only what is read, so every value is read whole here: a member the
// decoder does not know is walked through by skip(), and a value of the wrong type is
// walked through before that is reported. The document is therefore checked as strict
// JSON (RFC 8259, UTF-8) however much of it the decoder uses; nesting is limited to
// kMaxDepth levels.

// The parser reads up to this many bytes past the end of the text; fs::readAll can
// allocate them, so that the text is read where it is.
inline constexpr qsizetype kPadding = simdjson::SIMDJSON_PADDING;
inline constexpr size_t kMaxDepth = 512;

using Value = simdjson::ondemand::value;

// What reading one value came to. After wrongType the value has been walked through and
// reading goes on; after notJson nothing more of the document can be read. stop is a
// visitor's answer when it has found a fault of the form: the walk ends there, and the
// rest of the document is not read.
enum class Read { ok, wrongType, notJson, stop };

namespace detail {
struct Parse;
}

class Reader {
public:
    // Texts that many records of a document repeat (a vendor, a team) can be read as
    // Share::repeats: each distinct text is then held once, and the records share it.
    enum class Share { no, repeats };
    Read string(Value value, QString &into, Share share = Share::no);
    // The string's UTF-8 bytes, valid until the next read.
    Read utf8(Value value, std::string_view &into);
    // A string, or null for none.
    Read optionalString(Value value, std::optional<QString> &into, Share share = Share::no);
    Read boolean(Value value, bool &into);
    // A whole number that fits in 64 bits, also when written with a fraction of zero.
    Read integer(Value value, qint64 &into);
    // The value is null (then consumed); a value of another type is left unread.
    Read isNull(Value value, bool &null);
    // Walks through a value of any type, checking it.
    Read skip(Value value);

    // Calls visit(std::string_view key, Value member) for each member in document order;
    // visit reads or skips the member's value and returns how that went. A visit's
    // wrongType is for the visitor to note; the first notJson or stop ends the walk and is
    // returned. wrongType when the value is no object.
    template <typename Visit> Read members(Value value, Visit visit);
    // The same for the elements of an array: visit(Value element).
    template <typename Visit> Read elements(Value value, Visit visit);

    // Whether a read gave notJson, and the error that names its fault.
    bool failed() const { return m_cause != simdjson::SUCCESS; }
    Error notJsonError() const;
    simdjson::error_code cause() const { return m_cause; }

private:
    template <typename T> Read typed(Value value, simdjson::simdjson_result<T> result, T &into);
    Read fail(simdjson::error_code cause);
    Read skipAt(Value value, size_t depth);

    // Looks the shared texts up by a view of their UTF-8 form, without a copy.
    simdjson::error_code m_cause = simdjson::SUCCESS;
    // The texts read as Share::repeats, by their UTF-8 form; kept for every document read
    // with this reader.
    SharedTexts m_shared;
    // The parser of the documents read with this reader, made at the first: its buffers
    // serve every next one.
    std::shared_ptr<detail::Parse> m_parse;

    template <typename T, typename Decode>
    friend Result<T> readDocument(const QByteArray &text, Reader &reader, Decode decode);
};

// Parses a document whose root is an object (copied once when fewer than kPadding bytes
// are allocated after the text) and gives the root to decode(Reader &, Value) ->
// Result<T>; after the root only whitespace may follow. A fault of the text wins over what
// the decoder made of it. A valid document whose root is no object gives wrongRoot.
template <typename T, typename Decode>
Result<T> readDocument(const QByteArray &text, const Error &wrongRoot, Decode decode);
// The same for a document of any root, read with the caller's reader: the texts it shares
// and its parser's buffers then serve all the documents it reads (the batches of one large
// array).
template <typename T, typename Decode>
Result<T> readDocument(const QByteArray &text, Reader &reader, Decode decode);

// ---------------------------------------------------------------------------------------

namespace detail {
// The text of a string that holds no escape, read where it stands in the document (text
// starts after its opening quote, the closing quote comes before end); nothing when it
// holds one. Most strings hold none, and the parser would copy every string it unescapes
// into a buffer the size of the document.
std::optional<std::string_view> withoutEscapes(const char *text, const char *end);
} // namespace detail

template <typename Visit> Read Reader::members(Value value, Visit visit)
{
    simdjson::ondemand::object object;
    if (const auto error = value.get_object().get(object))
        return error == simdjson::INCORRECT_TYPE && skip(value) == Read::ok ? Read::wrongType
                                                                            : fail(error);
    for (auto entry : object) {
        simdjson::ondemand::field field;
        if (const auto error = std::move(entry).get(field))
            return fail(error);
        Value &member = field.value();
        // The key ends before its value starts.
        std::string_view key;
        if (const auto text =
                detail::withoutEscapes(field.key().raw(), member.raw_json_token().data()))
            key = *text;
        else if (const auto error = field.unescaped_key().get(key))
            return fail(error);
        if (const Read read = visit(key, member); read == Read::notJson || read == Read::stop)
            return read;
    }
    return Read::ok;
}

template <typename Visit> Read Reader::elements(Value value, Visit visit)
{
    simdjson::ondemand::array array;
    if (const auto error = value.get_array().get(array))
        return error == simdjson::INCORRECT_TYPE && skip(value) == Read::ok ? Read::wrongType
                                                                            : fail(error);
    for (auto element : array) {
        Value entry;
        if (const auto error = element.get(entry))
            return fail(error);
        if (const Read read = visit(entry); read == Read::notJson || read == Read::stop)
            return read;
    }
    return Read::ok;
}

namespace detail {
// The parser of this thread and the padded copy when one is needed.
struct Parse {
    simdjson::ondemand::parser parser;
    simdjson::padded_string copy;
    simdjson::ondemand::document document;
    simdjson::error_code start(const QByteArray &text);
    // After the root was read: SUCCESS when only whitespace follows.
    simdjson::error_code finish();
    // For a root that is no object: SUCCESS when the whole document is valid JSON.
    simdjson::error_code checkOtherRoot(Reader &reader);
};
Error notJson(simdjson::error_code cause);

// Gives the root to decode, then checks that only white space follows it.
template <typename T, typename Decode>
Result<T> decodeRoot(Parse &parse, Reader &reader, Decode &decode)
{
    Value root;
    if (const auto error = parse.document.get_value().get(root))
        return notJson(error);
    Result<T> decoded = decode(reader, root);
    if (reader.failed())
        return reader.notJsonError();
    if (!decoded)
        return decoded;
    if (const auto error = parse.finish())
        return notJson(error);
    return decoded;
}
} // namespace detail

template <typename T, typename Decode>
Result<T> readDocument(const QByteArray &text, const Error &wrongRoot, Decode decode)
{
    detail::Parse parse;
    if (const auto error = parse.start(text))
        return detail::notJson(error);
    Reader reader;
    simdjson::ondemand::json_type type{};
    if (const auto error = parse.document.type().get(type))
        return detail::notJson(error);
    if (type != simdjson::ondemand::json_type::object) {
        if (const auto error = parse.checkOtherRoot(reader))
            return detail::notJson(error);
        return wrongRoot;
    }
    return detail::decodeRoot<T>(parse, reader, decode);
}

template <typename T, typename Decode>
Result<T> readDocument(const QByteArray &text, Reader &reader, Decode decode)
{
    if (!reader.m_parse)
        reader.m_parse = std::make_shared<detail::Parse>();
    detail::Parse &parse = *reader.m_parse;
    if (const auto error = parse.start(text))
        return detail::notJson(error);
    return detail::decodeRoot<T>(parse, reader, decode);
}

} // namespace archvane::json
