/*
 * Reads JSON out of one buffer that is refilled on demand: m_at and m_end bound the unread bytes,
 * and readMore moves those to the front before it asks the source for more. peek skips whitespace
 * and shows the byte that decides which scan or walk follows; the scans then consume the value
 * from m_at. Containers go through open, which enters a level, and next, which handles commas,
 * keys and closing brackets and leaves the level again. The first fault is kept in m_fault, so a
 * false from readMore or a 0 from peek means the end of the document unless failed() says
 * otherwise.
 */
#include "platform/json_stream.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace archvane::json {
namespace {

// Most documents fit in one chunk; a longer value makes the buffer grow up to the limit.
constexpr size_t kChunk = 64 * 1024;
// 65536 + 1048576 = 1114112 bytes: a value of the largest allowed size still fits together with
// its quotes and the byte that ends it.
constexpr size_t kMaxHeld = kChunk + static_cast<size_t>(kMaxStreamValueBytes);

constexpr std::array<bool, 256> kWhitespace = [] {
    std::array<bool, 256> whitespace{};
    for (const char c : {' ', '\n', '\r', '\t'})
        whitespace[static_cast<unsigned char>(c)] = true;
    return whitespace;
}();

// The cast matters where char is signed: a byte of 0x80 or more would otherwise become a negative
// index.
bool isWhitespace(char c) { return kWhitespace[static_cast<unsigned char>(c)]; }

// The bytes a string scan stops at: its end, an escape, a control character (never allowed
// unescaped) and the start of a multi-byte character (checked as UTF-8 at the end).
constexpr std::array<bool, 256> kStringStops = [] {
    std::array<bool, 256> stops{};
    for (int c = 0; c < 256; ++c)
        stops[static_cast<size_t>(c)] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return stops;
}();

// Gathers candidates only: "1-2" passes byte by byte here and is refused later by isNumber.
bool isNumberByte(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// RFC 8259's number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
bool isNumber(std::string_view text, bool &integral)
{
    size_t i = 0;
    // Moves i past a run of digits and returns how many there were, so that 0 tells the caller a
    // required digit is missing.
    const auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    // A leading zero stands alone: for "012" i stops after the 0, neither a fraction nor an
    // exponent follows, and the final comparison with the size fails.
    if (i < text.size() && text[i] == '0')
        ++i;
    else if (digits() == 0)
        return false;
    integral = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        integral = false;
        if (digits() == 0)
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        integral = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hex digits at text, or -1.
int hex4(const char *text)
{
    // Most significant digit first: "00e9" gives 0, 0, 14, then 14 * 16 + 9 = 233.
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Encodes one code point in one to four bytes: 0xe9 becomes 0xc3 0xa9. Surrogates are not checked
// for here; unescape has already refused or combined them.
void appendUtf8(std::string &into, char32_t code)
{
    if (code < 0x80) {
        into += static_cast<char>(code);
    } else if (code < 0x800) {
        into += static_cast<char>(0xc0 | (code >> 6));
        into += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        into += static_cast<char>(0xe0 | (code >> 12));
        into += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        into += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        into += static_cast<char>(0xf0 | (code >> 18));
        into += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        into += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        into += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// The text of a string between its quotes, escapes decoded into into (when there is one to
// decode into); false for an unknown escape or a surrogate that is not one of a pair.
bool unescape(std::string_view raw, std::string *into)
{
    if (into)
        into->clear();
    // Copies the run up to the next backslash in one piece, then decodes one escape, until no
    // backslash is left.
    size_t at = 0;
    for (;;) {
        const auto *found =
            static_cast<const char *>(std::memchr(raw.data() + at, '\\', raw.size() - at));
        const size_t escape = found ? static_cast<size_t>(found - raw.data()) : raw.size();
        if (into)
            into->append(raw.data() + at, escape - at);
        if (escape == raw.size())
            return true;
        // The scan saw the escaped byte: raw holds at least one after the backslash.
        const char escaped = raw[escape + 1];
        at = escape + 2;
        char32_t code = 0;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            code = static_cast<char32_t>(escaped);
            break;
        case 'b':
            code = '\b';
            break;
        case 'f':
            code = '\f';
            break;
        case 'n':
            code = '\n';
            break;
        case 'r':
            code = '\r';
            break;
        case 't':
            code = '\t';
            break;
        case 'u': {
            // The size is tested before hex4, which reads four bytes without a bound of its own. A
            // low surrogate in first place has no partner and is refused.
            const int high = raw.size() - at >= 4 ? hex4(raw.data() + at) : -1;
            if (high < 0 || (high >= 0xdc00 && high <= 0xdfff))
                return false;
            at += 4;
            code = static_cast<char32_t>(high);
            if (high >= 0xd800 && high <= 0xdbff) {
                if (raw.size() - at < 6 || raw[at] != '\\' || raw[at + 1] != 'u')
                    return false;
                const int low = hex4(raw.data() + at + 2);
                // The -1 that hex4 gives for bad digits is below 0xdc00, so this test refuses it
                // too.
                if (low < 0xdc00 || low > 0xdfff)
                    return false;
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3d << 10) + 0x200 =
                // 0x1f600.
                code = 0x10000 + ((static_cast<char32_t>(high) - 0xd800) << 10) +
                       (static_cast<char32_t>(low) - 0xdc00);
                at += 6;
            }
            break;
        }
        default:
            return false;
        }
        if (into)
            appendUtf8(*into, code);
    }
}

} // namespace

// The buffer has its full size from the start; m_end, not its size, tells how much of it is
// filled.
Stream::Stream(Source source) : m_source(std::move(source)), m_buffer(kChunk) {}

Stream::Stream(QByteArrayView document)
    : Stream([document, offset = qsizetype(0)](char *buffer, qint64 capacity) mutable {
          // Once offset reaches the end count is 0, which readMore takes as the end of the
          // document.
          const qsizetype count = std::min<qsizetype>(capacity, document.size() - offset);
          std::memcpy(buffer, document.data() + offset, static_cast<size_t>(count));
          offset += count;
          return Result<qint64>(count);
      })
{
}

Error Stream::notJsonError() const { return m_fault.value_or(detail::notJson(simdjson::SUCCESS)); }

Read Stream::tooLong()
{
    // An earlier fault stays, so the error reported is the one that came first.
    if (!m_fault)
        m_fault = Error{QStringLiteral("a value longer than %1 bytes").arg(kMaxStreamValueBytes)};
    return Read::notJson;
}

Read Stream::fail(simdjson::error_code cause)
{
    if (!m_fault)
        m_fault = detail::notJson(cause);
    return Read::notJson;
}

// Makes one call to the source. It may move or reallocate the buffer, so pointers and views into
// it must be taken anew afterwards; only offsets from m_at stay good.
bool Stream::readMore()
{
    if (m_sourceDone || m_fault)
        return false;
    // What is still to be read moves to the front; the buffer grows only for a value that
    // does not fit.
    if (m_at > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_at, m_end - m_at);
        m_end -= m_at;
        m_at = 0;
    }
    // Tested after the move to the front, so a full buffer here means that the unread bytes alone
    // fill it.
    if (m_end == m_buffer.size()) {
        if (m_buffer.size() >= kMaxHeld) {
            m_fault =
                Error{QStringLiteral("a value longer than %1 bytes").arg(kMaxStreamValueBytes)};
            return false;
        }
        m_buffer.resize(std::min(m_buffer.size() * 2, kMaxHeld));
    }
    const auto read =
        m_source(m_buffer.data() + m_end, static_cast<qint64>(m_buffer.size() - m_end));
    if (!read) {
        // A failure of the source is kept like a fault of the text, so the read in progress ends
        // as notJson and notJsonError gives the source's own reason.
        m_fault = read.error();
        return false;
    }
    if (*read == 0) {
        m_sourceDone = true;
        return false;
    }
    m_end += static_cast<size_t>(*read);
    return true;
}

bool Stream::have(size_t count)
{
    // A source may deliver fewer bytes than asked for, so one call need not be enough.
    while (m_end - m_at < count) {
        if (!readMore())
            return false;
    }
    return true;
}

char Stream::peek()
{
    for (;;) {
        // Whitespace is consumed as it is passed, so readMore can drop it and a long run of it
        // does not make the buffer grow. The byte returned is not consumed.
        while (m_at < m_end && isWhitespace(m_buffer[m_at]))
            ++m_at;
        if (m_at < m_end)
            return m_buffer[m_at];
        if (!readMore())
            return 0;
    }
}

Read Stream::scanString(std::string_view *into)
{
    // m_at is at the opening quote; offsets count from there, as readMore moves the bytes.
    size_t length = 1;
    bool escaped = false;
    bool ascii = true;
    for (;;) {
        // Fetched again on each round because readMore may have moved the bytes.
        const char *data = m_buffer.data() + m_at;
        const size_t held = m_end - m_at;
        while (length < held && !kStringStops[static_cast<unsigned char>(data[length])])
            ++length;
        if (length < held) {
            const auto c = static_cast<unsigned char>(data[length]);
            if (c == '"')
                break;
            if (c < 0x20)
                return fail(simdjson::UNESCAPED_CHARS);
            if (c >= 0x80) {
                ascii = false;
                ++length;
                continue;
            }
            // A backslash: the byte after it is part of the escape, whatever it is.
            escaped = true;
            // A backslash that is the last byte held is not stepped over: length stays on it, and
            // it is looked at again once more bytes are there.
            if (length + 1 < held) {
                length += 2;
                continue;
            }
        }
        if (!readMore())
            return failed() ? Read::notJson : fail(simdjson::UNCLOSED_STRING);
    }
    // length counts the opening quote, so length - 1 is the text between the quotes. The buffer
    // can hold somewhat more than the limit, hence this separate test.
    if (length - 1 > static_cast<size_t>(kMaxStreamValueBytes))
        return tooLong();
    const std::string_view raw(m_buffer.data() + m_at + 1, length - 1);
    // The whole string is checked at once, so a character split between two chunks needs no
    // special care.
    if (!ascii && !simdjson::validate_utf8(raw.data(), raw.size()))
        return fail(simdjson::UTF8_ERROR);
    // raw stays usable after this step, as the bytes do not move until the next readMore.
    m_at += length + 1;
    if (!escaped) {
        if (into)
            *into = raw;
        return Read::ok;
    }
    if (!unescape(raw, into ? &m_unescaped : nullptr))
        return fail(simdjson::STRING_ERROR);
    if (into)
        *into = m_unescaped;
    return Read::ok;
}

Read Stream::scanNumber(std::string_view &into)
{
    size_t length = 0;
    for (;;) {
        while (m_at + length < m_end && isNumberByte(m_buffer[m_at + length]))
            ++length;
        // Bytes left over mean that a delimiter was met. Otherwise the number may go on in the
        // next chunk, and the end of the document is a proper end for it.
        if (m_at + length < m_end || !readMore())
            break;
    }
    // Tells a broken source from the end of the document, since readMore returns false for both.
    if (failed())
        return Read::notJson;
    if (length > static_cast<size_t>(kMaxStreamValueBytes))
        return tooLong();
    into = std::string_view(m_buffer.data() + m_at, length);
    m_at += length;
    return Read::ok;
}

Read Stream::scanAtom(std::string_view atom, simdjson::error_code fault)
{
    // A document that merely ends early goes on to the next test, so "tru" gets the atom's own
    // fault.
    if (!have(atom.size()) && failed())
        return Read::notJson;
    if (m_end - m_at < atom.size() ||
        std::memcmp(m_buffer.data() + m_at, atom.data(), atom.size()) != 0)
        return fail(fault);
    m_at += atom.size();
    // An atom runs up to a delimiter: "truex" is none.
    if (m_at < m_end || have(1)) {
        const char after = m_buffer[m_at];
        if (!isWhitespace(after) && after != ',' && after != '}' && after != ']')
            return fail(fault);
    }
    // At the end of the document an atom needs no delimiter, but a source that failed while
    // looking for one must still be reported.
    return failed() ? Read::notJson : Read::ok;
}

Read Stream::utf8(std::string_view &into)
{
    if (peek() == '"')
        return scanString(&into);
    // On a fault or at the end peek gave 0, and skipValue turns that into notJson.
    return skipValue() == Read::ok ? Read::wrongType : Read::notJson;
}

Read Stream::string(QString &into, Share share)
{
    std::string_view text;
    const Read read = utf8(text);
    if (read != Read::ok)
        return read;
    // text points into the buffer or m_unescaped, which later reads overwrite, so the QString is
    // made now.
    into = share == Share::no ? decodedText(text) : m_shared.text(text);
    return read;
}

Read Stream::optionalString(std::optional<QString> &into, Share share)
{
    bool null = false;
    if (const Read read = isNull(null); read != Read::ok)
        return read;
    if (null) {
        into.reset();
        return Read::ok;
    }
    // emplace runs before the read, so into holds an empty string if the value turns out to have
    // another type; the returned Read decides whether it counts.
    return string(into.emplace(), share);
}

Read Stream::isNull(bool &null)
{
    null = peek() == 'n';
    if (failed())
        return Read::notJson;
    return null ? scanAtom("null", simdjson::N_ATOM_ERROR) : Read::ok;
}

Read Stream::boolean(bool &into)
{
    const char first = peek();
    if (first != 't' && first != 'f')
        return skipValue() == Read::ok ? Read::wrongType : Read::notJson;
    // Set from the first letter, before the rest is checked, so into means something only when the
    // result is ok.
    into = first == 't';
    return into ? scanAtom("true", simdjson::T_ATOM_ERROR)
                : scanAtom("false", simdjson::F_ATOM_ERROR);
}

Read Stream::integer(qint64 &into)
{
    const char first = peek();
    if (first != '-' && (first < '0' || first > '9'))
        return skipValue() == Read::ok ? Read::wrongType : Read::notJson;
    std::string_view text;
    if (scanNumber(text) != Read::ok)
        return Read::notJson;
    bool integral = false;
    if (!isNumber(text, integral))
        return fail(simdjson::NUMBER_ERROR);
    const char *end = text.data() + text.size();
    if (integral) {
        long long exact = 0;
        // Fails for digits beyond 64 bits, which then go through the double below:
        // 9223372036854775808 reaches kLimit there and gives wrongType.
        if (std::from_chars(text.data(), end, exact).ec == std::errc()) {
            into = exact;
            return Read::ok;
        }
    }
    // 5.0 and 5e3 count as whole numbers, 1.5 and 1e300 not; 1e400 is no number at all.
    double number = 0;
    if (std::from_chars(text.data(), end, number).ec != std::errc() || !std::isfinite(number))
        return fail(simdjson::NUMBER_ERROR);
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // The range is tested before the cast, which is undefined outside it. The upper bound is
    // exclusive because 2^63 itself no longer fits, while -2^63 does.
    if (number != std::trunc(number) || number < -kLimit || number >= kLimit)
        return Read::wrongType;
    into = static_cast<qint64>(number);
    return Read::ok;
}

Read Stream::skip() { return skipValue(); }

Read Stream::skipValue()
{
    const char first = peek();
    if (failed())
        return Read::notJson;
    switch (first) {
    case '{':
        // Nested containers come back here through the visitor; the depth test in open bounds this
        // recursion.
        return members([this](std::string_view) { return skipValue(); });
    case '[':
        return elements([this] { return skipValue(); });
    case '"':
        return scanString(nullptr);
    case 't':
        return scanAtom("true", simdjson::T_ATOM_ERROR);
    case 'f':
        return scanAtom("false", simdjson::F_ATOM_ERROR);
    case 'n':
        return scanAtom("null", simdjson::N_ATOM_ERROR);
    case 0:
        return fail(simdjson::INCOMPLETE_ARRAY_OR_OBJECT);
    default:
        if (first == '-' || (first >= '0' && first <= '9')) {
            std::string_view text;
            if (scanNumber(text) != Read::ok)
                return Read::notJson;
            bool integral = false;
            double number = 0;
            // A skipped number is converted as well, so 1e400 is refused whether or not the
            // decoder wants it.
            if (!isNumber(text, integral) ||
                std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc() ||
                !std::isfinite(number))
                return fail(simdjson::NUMBER_ERROR);
            return Read::ok;
        }
        return fail(simdjson::TAPE_ERROR);
    }
}

Read Stream::open(char bracket)
{
    const char first = peek();
    if (failed())
        return Read::notJson;
    if (first != bracket)
        return skipValue() == Read::ok ? Read::wrongType : Read::notJson;
    // Comes before the increment, so at most kMaxDepth levels are open at once. next takes the
    // level back at the closing bracket.
    if (m_depth >= kMaxDepth)
        return fail(simdjson::DEPTH_ERROR);
    ++m_depth;
    ++m_at;
    return Read::ok;
}

Stream::Step Stream::next(char close, bool first, bool member)
{
    char c = peek();
    // For "[1,2]" the first call sees 1 and returns value, the second consumes the comma and sees
    // 2, and the third sees the bracket and returns end. Only the first call may go without a
    // comma, which also lets "[]" end at once.
    if (!first && c != close) {
        if (c != ',') {
            fail(c == 0 ? simdjson::INCOMPLETE_ARRAY_OR_OBJECT : simdjson::TAPE_ERROR);
            return Step::fault;
        }
        ++m_at;
        c = peek();
    } else if (c == close) {
        ++m_at;
        --m_depth;
        return Step::end;
    }
    if (failed())
        return Step::fault;
    // After a comma a value must follow: "[1,]" is no JSON.
    if (!member) {
        if (c == 0 || c == close) {
            fail(c == 0 ? simdjson::INCOMPLETE_ARRAY_OR_OBJECT : simdjson::TAPE_ERROR);
            return Step::fault;
        }
        return Step::value;
    }
    // This also refuses "{,}" and a closing brace after a comma, since a key must open with a
    // quote.
    if (c != '"') {
        fail(c == 0 ? simdjson::INCOMPLETE_ARRAY_OR_OBJECT : simdjson::TAPE_ERROR);
        return Step::fault;
    }
    std::string_view key;
    if (scanString(&key) != Read::ok)
        return Step::fault;
    // Copied because key points into the buffer or m_unescaped, and the peek for the colon may
    // already move the buffer. A nested object overwrites m_key in turn.
    m_key.assign(key);
    if (peek() != ':') {
        if (!failed())
            fail(simdjson::TAPE_ERROR);
        return Step::fault;
    }
    ++m_at;
    return Step::value;
}

} // namespace archvane::json
