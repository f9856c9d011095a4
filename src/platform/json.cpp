#include "platform/json.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

namespace archvane::json {
namespace {

constexpr bool needsEscape(char16_t unit, Writer::Slashes slashes)
{
    return unit < 0x20 || unit == u'"' || unit == u'\\' ||
           (unit == u'/' && slashes == Writer::Slashes::escaped);
}

// Per unit below 0x100: whether it is written as it is (plain ASCII that needs no escape),
// for either treatment of slashes: one lookup for each unit the word test below leaves.
struct PlainUnits {
    std::array<bool, 256> asWritten{};
    std::array<bool, 256> escaped{};
    constexpr PlainUnits()
    {
        // Entries from 0x80 on stay false, which sends those units to the UTF-8 conversion.
        for (char16_t unit = 0; unit < 0x80; ++unit) {
            asWritten[unit] = !needsEscape(unit, Writer::Slashes::asWritten);
            escaped[unit] = !needsEscape(unit, Writer::Slashes::escaped);
        }
    }
};
constexpr PlainUnits kPlainUnits;

// Eight bytes of units at a time, on the little-endian processors we run on: whether all of
// a word's units are plain, and the word's units as bytes. Each test adds to every unit of
// a word at once; units below 0x80 leave room for the sums, so no unit carries into the next.
template <typename Unit> struct PlainWords {
    static constexpr int kUnits = int(sizeof(quint64) / sizeof(Unit));
    static constexpr quint64 every(quint64 unit)
    {
        quint64 word = 0;
        for (int i = 0; i < kUnits; ++i)
            word |= unit << (i * 8 * sizeof(Unit));
        return word;
    }
    static constexpr quint64 kUnitTop = quint64(1) << (8 * sizeof(Unit) - 1);
    static constexpr quint64 kTop = every(kUnitTop);
    static constexpr quint64 kNotAscii = every(2 * kUnitTop - 0x80);

    // Each unit's top bit set where the unit is at least floor (1 or more), for units below
    // 0x80.
    static constexpr quint64 atLeast(quint64 word, quint64 floor)
    {
        return (word + every(kUnitTop - floor)) & kTop;
    }
    static constexpr quint64 notEqual(quint64 word, char c) { return atLeast(word ^ every(c), 1); }

    static bool isPlain(quint64 word, Writer::Slashes slashes)
    {
        if (word & kNotAscii)
            return false;
        quint64 plain = atLeast(word, 0x20) & notEqual(word, '"') & notEqual(word, '\\');
        if (slashes == Writer::Slashes::escaped)
            plain &= notEqual(word, '/');
        return plain == kTop;
    }
    // The word's units, each below 0x80, as bytes.
    static void narrow(quint64 word, char *to)
    {
        if constexpr (sizeof(Unit) == 2) {
            word = (word | (word >> 8)) & 0x0000ffff0000ffffULL;
            word = word | (word >> 16);
            const auto bytes = static_cast<quint32>(word);
            std::memcpy(to, &bytes, sizeof bytes);
        } else {
            std::memcpy(to, &word, sizeof word);
        }
    }
};

// How many units at the text's start are plain, copied to to as bytes.
template <typename Unit>
qsizetype copyPlainRun(const Unit *units, qsizetype size, char *to, Writer::Slashes slashes)
{
    using Words = PlainWords<Unit>;
    qsizetype plain = 0;
    if constexpr (std::endian::native == std::endian::little) {
        const auto copyWord = [&](qsizetype at) {
            quint64 word;
            std::memcpy(&word, units + at, sizeof word);
            if (!Words::isPlain(word, slashes))
                return false;
            Words::narrow(word, to + at);
            return true;
        };
        while (plain + Words::kUnits <= size && copyWord(plain))
            plain += Words::kUnits;
        // The last units of a text at least a word long as the word that ends it, copied over
        // what is copied already.
        if (plain < size && plain + Words::kUnits > size && size >= Words::kUnits &&
            copyWord(size - Words::kUnits))
            return size;
    }
    const std::array<bool, 256> &isPlain =
        slashes == Writer::Slashes::escaped ? kPlainUnits.escaped : kPlainUnits.asWritten;
    for (; plain < size; ++plain) {
        const auto unit = static_cast<std::make_unsigned_t<Unit>>(units[plain]);
        if (unit >= 0x100 || !isPlain[unit])
            break;
        to[plain] = static_cast<char>(unit);
    }
    return plain;
}

const char16_t *unitsOf(QStringView text) { return text.utf16(); }
const char *unitsOf(QLatin1StringView text) { return text.data(); }

// The escape of one byte that needs one, at most six bytes.
qsizetype escapeOf(unsigned char byte, char *to)
{
    static const char hex[] = "0123456789abcdef";
    const auto pair = [to](char second) {
        to[0] = '\\';
        to[1] = second;
        return qsizetype(2);
    };
    switch (byte) {
    case '\n':
        return pair('n');
    case '\r':
        return pair('r');
    case '\t':
        return pair('t');
    case '\b':
        return pair('b');
    case '\f':
        return pair('f');
    default:
        if (byte >= 0x20)
            return pair(static_cast<char>(byte));
        const char escape[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
        std::memcpy(to, escape, sizeof escape);
        return sizeof escape;
    }
}

} // namespace

Writer::Writer(Layout layout, Slashes slashes) : m_layout(layout), m_slashes(slashes) {}

Writer::Writer(Layout layout, Slashes slashes, WriteBytes write, qsizetype pieceBytes)
    : m_out(pieceBytes, Qt::Uninitialized), m_data(m_out.data()), m_capacity(pieceBytes),
      m_write(std::move(write)), m_layout(layout), m_slashes(slashes)
{
}

// The document grows in place: m_out is kept at its full size and m_used counts what is
// written, so putting a few bytes is a comparison and a copy. A document handed on as it is
// made empties the buffer first and grows it only for a value larger than all of it.
void Writer::makeRoom(qsizetype bytes)
{
    if (m_write && m_used > 0)
        handOn();
    if (m_capacity - m_used >= bytes)
        return;
    m_out.resize(std::max(2 * m_capacity, m_used + bytes + 4096));
    m_data = m_out.data();
    m_capacity = m_out.size();
}

void Writer::handOn()
{
    const qsizetype used = std::exchange(m_used, 0);
    if (m_handedOn)
        m_handedOn = m_write(QByteArrayView(m_data, used));
}

// Called for almost every value: inline in the writer's own calls.
inline void Writer::put(char c) { *room(1) = c; }

inline void Writer::put(const char *text, qsizetype length)
{
    std::memcpy(room(length), text, length);
}

// Most texts are plain ASCII: they are copied a word of units at a time straight into place,
// and only from the first unit that needs more is the rest converted and escaped.
template <typename Text> void Writer::putEscaped(Text text)
{
    char *to = room(text.size() + 2);
    *to++ = '"';
    const qsizetype plain = copyPlainRun(unitsOf(text), text.size(), to, m_slashes);
    to += plain;
    if (plain == text.size()) {
        *to = '"';
        return;
    }
    m_used = to - m_data;
    putConverted(text.sliced(plain));
    put('"');
}

// UTF-8 straight into the buffer, escaped where JSON needs it, a bounded run of units at a
// time: at most 6 bytes a unit (an escape "\u00XX"; a surrogate pair takes 4 for two). An
// unpaired surrogate becomes U+FFFD, as QString::toUtf8 makes it.
template <typename Text> void Writer::putConverted(Text text)
{
    constexpr qsizetype kUnitsAtATime = 1024;
    constexpr qsizetype kMostBytesPerUnit = 6;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype end = std::min(text.size(), at + kUnitsAtATime);
        char *to = room(kMostBytesPerUnit * (end - at));
        const auto byte = [&to](char32_t value) { *to++ = static_cast<char>(value); };
        for (; at < end; ++at) {
            const char16_t unit = text[at].unicode();
            if (unit < 0x80) {
                if (needsEscape(unit, m_slashes))
                    to += escapeOf(static_cast<unsigned char>(unit), to);
                else
                    byte(unit);
            } else if (unit < 0x800) {
                byte(0xc0 | (unit >> 6));
                byte(0x80 | (unit & 0x3f));
            } else if (!QChar::isSurrogate(unit)) {
                byte(0xe0 | (unit >> 12));
                byte(0x80 | ((unit >> 6) & 0x3f));
                byte(0x80 | (unit & 0x3f));
            } else if (QChar::isHighSurrogate(unit) && at + 1 < text.size() &&
                       QChar::isLowSurrogate(text[at + 1].unicode())) {
                const char32_t point = QChar::surrogateToUcs4(unit, text[++at].unicode());
                byte(0xf0 | (point >> 18));
                byte(0x80 | ((point >> 12) & 0x3f));
                byte(0x80 | ((point >> 6) & 0x3f));
                byte(0x80 | (point & 0x3f));
            } else {
                byte(0xef); // U+FFFD
                byte(0xbf);
                byte(0xbd);
            }
        }
        m_used = to - m_data;
    }
}

void Writer::newline()
{
    const qsizetype indent = static_cast<qsizetype>(m_enclosing.size()) * 4;
    char *to = room(1 + indent);
    *to = '\n';
    std::memset(to + 1, ' ', static_cast<size_t>(indent));
}

inline void Writer::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_enclosing.empty())
        return;
    if (m_hasMembers)
        put(',');
    m_hasMembers = true;
    if (m_layout == Layout::indented)
        newline();
}

void Writer::open(char bracket)
{
    beforeValue();
    put(bracket);
    m_enclosing.push_back(m_hasMembers);
    m_hasMembers = false;
}

void Writer::close(char bracket)
{
    const bool hadMembers = m_hasMembers;
    m_hasMembers = m_enclosing.back();
    m_enclosing.pop_back();
    if (hadMembers && m_layout == Layout::indented)
        newline();
    put(bracket);
}

void Writer::beginObject() { open('{'); }
void Writer::endObject() { close('}'); }
void Writer::beginArray() { open('['); }
void Writer::endArray() { close(']'); }

template <typename Text> void Writer::keyOf(Text name)
{
    beforeValue();
    putEscaped(name);
    if (m_layout == Layout::indented)
        put(": ", 2);
    else
        put(':');
    m_afterKey = true;
}

template <typename Text> void Writer::stringOf(Text text)
{
    beforeValue();
    putEscaped(text);
}

void Writer::key(Key name)
{
    beforeValue();
    const std::string_view text = name.name();
    const bool compact = m_layout == Layout::compact;
    const auto size = static_cast<qsizetype>(text.size());
    // Two quotes and a colon, plus a space when indented: "id" takes 5 bytes in compact layout.
    // Key's constructor has ruled out characters that need an escape.
    char *to = room(size + (compact ? 3 : 4));
    *to = '"';
    std::memcpy(to + 1, text.data(), text.size());
    to += 1 + size;
    to[0] = '"';
    to[1] = ':';
    if (!compact)
        to[2] = ' ';
    m_afterKey = true;
}

void Writer::key(QStringView name) { keyOf(name); }
void Writer::key(QLatin1StringView name) { keyOf(name); }
void Writer::string(QStringView text) { stringOf(text); }
void Writer::string(QLatin1StringView text) { stringOf(text); }

void Writer::integer(qint64 number)
{
    beforeValue();
    // The longest qint64 has 20 characters with its sign, so to_chars cannot run out of space.
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    put(digits, end - digits);
}

void Writer::boolean(bool value)
{
    beforeValue();
    if (value)
        put("true", 4);
    else
        put("false", 5);
}

void Writer::null()
{
    beforeValue();
    put("null", 4);
}

void Writer::stringOrNull(const std::optional<QString> &text)
{
    if (text)
        string(*text);
    else
        null();
}

void Writer::strings(const QStringList &texts)
{
    beginArray();
    for (const QString &text : texts)
        string(text);
    endArray();
}

Result<void> Writer::drain(const WriteBytes &write)
{
    const qsizetype used = std::exchange(m_used, 0);
    return write(QByteArrayView(m_data, used));
}

Result<void> Writer::finish()
{
    if (m_layout == Layout::indented)
        put('\n');
    handOn();
    return m_handedOn;
}

QByteArray Writer::take()
{
    if (m_layout == Layout::indented)
        put('\n');
    m_out.truncate(m_used);
    m_used = 0;
    m_data = nullptr;
    m_capacity = 0;
    return std::move(m_out);
}

} // namespace archvane::json
