/*
 * Turns simdjson's On-Demand results into the four answers of Read, checking each value as it is
 * passed. A value of an unexpected type is walked to its end and reported as wrongType, while a
 * fault of the text is recorded in the reader and ends the reading. Around this, a document is
 * started, its root decoded or checked, and then tested for trailing content, in that order,
 * because the parser only moves forward.
 */
#include "platform/json_reader.h"

#include "platform/strings.h"

#include <cmath>
#include <cstring>

namespace archvane::json {
namespace {

// Reads a scalar of the type its first character announced, which checks it; a document
// whose root is a scalar and a value are read alike.
template <typename Source>
simdjson::error_code checkScalar(Source &source, simdjson::ondemand::json_type type)
{
    switch (type) {
    case simdjson::ondemand::json_type::string: {
        std::string_view text;
        return source.get_string().get(text);
    }
    case simdjson::ondemand::json_type::number: {
        // Read as a double, so that integers too large for 64 bits pass as valid JSON too.
        double number = 0;
        return source.get_double().get(number);
    }
    case simdjson::ondemand::json_type::boolean: {
        bool flag = false;
        return source.get_bool().get(flag);
    }
    case simdjson::ondemand::json_type::null: {
        bool null = false;
        const auto error = source.is_null().get(null);
        // A token that starts like null but is something else answers false without an error, so
        // that answer is made into one.
        return error ? error : null ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
    }
    default:
        return simdjson::TAPE_ERROR;
    }
}

} // namespace

Error detail::notJson(simdjson::error_code cause)
{
    // The parser's own words for the cause stay as it gives them.
    return Error{localized("Die Daten sind kein gültiges JSON: %1",
                           QString::fromUtf8(simdjson::error_message(cause)))};
}

simdjson::error_code detail::Parse::start(const QByteArray &text)
{
    const size_t size = static_cast<size_t>(text.size());
    const size_t allocated = static_cast<size_t>(text.capacity());
    // The parser works on the text in place when the capacity leaves room for the padding;
    // otherwise it works on the copy, held as a member because the document points into it. Either
    // way those bytes must stay unchanged until decoding is done, and the next start() ends all
    // views into the previous document.
    if (allocated >= size + static_cast<size_t>(kPadding))
        return parser.iterate(text.constData(), size, allocated).get(document);
    copy = simdjson::padded_string(text.constData(), size);
    return parser.iterate(copy).get(document);
}

simdjson::error_code detail::Parse::finish()
{
    // current_location() answers with an error once the whole text has been read.
    const char *rest = nullptr;
    // Success is the bad case here: for {} 1 the parser still has the 1 to point at, which makes
    // it trailing content.
    return document.current_location().get(rest) == simdjson::SUCCESS ? simdjson::TRAILING_CONTENT
                                                                      : simdjson::SUCCESS;
}

simdjson::error_code detail::Parse::checkOtherRoot(Reader &reader)
{
    simdjson::ondemand::json_type type{};
    if (const auto error = document.type().get(type))
        return error;
    // simdjson gives no Value for a document whose root is a scalar, so a scalar is read from the
    // document itself and only an array goes through skip().
    if (type != simdjson::ondemand::json_type::array) {
        if (const auto error = checkScalar(document, type))
            return error;
        return finish();
    }
    Value root;
    if (const auto error = document.get_value().get(root))
        return error;
    if (reader.skip(root) != Read::ok)
        return reader.cause();
    return finish();
}

Read Reader::fail(simdjson::error_code cause)
{
    // The first cause wins, since later errors only follow from it. Callers rely on this when
    // skip() has already recorded the real fault and they then pass on their own INCORRECT_TYPE.
    // The cause is not reset, so a reader that has failed reports failure for later documents too.
    if (m_cause == simdjson::SUCCESS)
        m_cause = cause;
    return Read::notJson;
}

Error Reader::notJsonError() const { return detail::notJson(m_cause); }

template <typename T> Read Reader::typed(Value value, simdjson::simdjson_result<T> result, T &into)
{
    const auto error = std::move(result).get(into);
    if (error == simdjson::SUCCESS)
        return Read::ok;
    // A value of another type is still walked through: it must be valid JSON, and the next
    // read starts after it.
    if (error == simdjson::INCORRECT_TYPE && skip(value) == Read::ok)
        return Read::wrongType;
    // Reading [1,} as a boolean ends here: the type is wrong, but skip() met the broken text first
    // and its cause is the one kept.
    return fail(error);
}

std::optional<std::string_view> detail::withoutEscapes(const char *text, const char *end)
{
    const size_t length = static_cast<size_t>(end - text);
    const auto *quote = static_cast<const char *>(std::memchr(text, '"', length));
    // An escaped quote has a backslash before it, so the first quote closes the string exactly
    // when no backslash precedes it. For ab\"c" the backslash is found and the parser must
    // unescape the string.
    if (!quote || std::memchr(text, '\\', static_cast<size_t>(quote - text)))
        return std::nullopt;
    return std::string_view(text, static_cast<size_t>(quote - text));
}

Read Reader::utf8(Value value, std::string_view &into)
{
    // The token runs up to the next one, so it holds the closing quote.
    const std::string_view token = value.raw_json_token();
    if (!token.empty() && token.front() == '"') {
        if (const auto text =
                detail::withoutEscapes(token.data() + 1, token.data() + token.size())) {
            simdjson::ondemand::raw_json_string read; // steps past the string
            if (const auto error = value.get_raw_json_string().get(read))
                return fail(error);
            into = *text;
            return Read::ok;
        }
    }
    // Strings with an escape come here to be decoded by the parser, and so do values that are no
    // strings, for which typed() gives wrongType.
    return typed(value, value.get_string(), into);
}

Read Reader::string(Value value, QString &into, Share share)
{
    std::string_view text;
    const Read read = utf8(value, text);
    if (read != Read::ok)
        return read;
    into = share == Share::no ? decodedText(text) : m_shared.text(text);
    return read;
}

Read Reader::optionalString(Value value, std::optional<QString> &into, Share share)
{
    bool null = false;
    // Asked first because a null is consumed by the question while another value stays unread for
    // string().
    if (const Read read = isNull(value, null); read != Read::ok)
        return read;
    if (null) {
        into.reset();
        return Read::ok;
    }
    // The optional is filled before the read, so after a wrongType it holds an empty text, not
    // nothing.
    return string(value, into.emplace(), share);
}

Read Reader::boolean(Value value, bool &into) { return typed(value, value.get_bool(), into); }

Read Reader::integer(Value value, qint64 &into)
{
    int64_t exact = 0;
    const auto error = value.get_int64().get(exact);
    if (error == simdjson::SUCCESS) {
        into = exact;
        return Read::ok;
    }
    if (error != simdjson::INCORRECT_TYPE && error != simdjson::NUMBER_OUT_OF_RANGE)
        return fail(error);
    // Not a plain integer literal: 5.0 and 5e3 count as whole numbers, 1.5 and 1e300 not.
    double number = 0;
    const Read read = typed(value, value.get_double(), number);
    if (read != Read::ok)
        return read;
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // The upper bound is exclusive because 2^63 - 1 has no exact double: 9223372036854775807.0 is
    // read as 2^63 and refused, while -2^63 is exact and allowed. Without the check the cast below
    // would be undefined. The number is already consumed, so wrongType needs no skip().
    if (number != std::trunc(number) || number < -kLimit || number >= kLimit)
        return Read::wrongType;
    into = static_cast<qint64>(number);
    return Read::ok;
}

Read Reader::isNull(Value value, bool &null)
{
    if (const auto error = value.is_null().get(null))
        return fail(error);
    return Read::ok;
}

Read Reader::skip(Value value) { return skipAt(value, 1); }

Read Reader::skipAt(Value value, size_t depth)
{
    simdjson::ondemand::json_type type{};
    if (const auto error = value.type().get(type))
        return fail(error);
    switch (type) {
    case simdjson::ondemand::json_type::object:
    case simdjson::ondemand::json_type::array: {
        // Depth is counted from the value given to skip(), which is 1, and the limit also bounds
        // this recursion. A container at depth 511 is still entered, one at depth 512 is refused,
        // and a scalar may stand at 512.
        if (depth >= kMaxDepth)
            return fail(simdjson::DEPTH_ERROR);
        const auto inner = [this, depth](Value child) { return skipAt(child, depth + 1); };
        // The key can be ignored here because members() has already read it, unescaping it where
        // needed, before the visit.
        return type == simdjson::ondemand::json_type::object
                   ? members(value,
                             [&inner](std::string_view, Value child) { return inner(child); })
                   : elements(value, inner);
    }
    default:
        if (const auto error = checkScalar(value, type))
            return fail(error);
        return Read::ok;
    }
}

} // namespace archvane::json
