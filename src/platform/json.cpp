#include "platform/json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <sys/mman.h>
#include <utility>

namespace archvane::json {
namespace {

constexpr bool needsEscape(char16_t unit, Writer::Slashes slashes)
{
    return unit < 0x20 || unit == u'"' || unit == u'\\' ||
           (unit == u'/' && slashes == Writer::Slashes::escaped);
}

// Per unit below 0x100: whether it is written as it is (plain ASCII that needs no escape),
// for either treatment of slashes. One lookup per unit on the fast path.
struct PlainUnits {
    std::array<bool, 256> asWritten{};
    std::array<bool, 256> escaped{};
    constexpr PlainUnits()
    {
        for (char16_t unit = 0; unit < 0x80; ++unit) {
            asWritten[unit] = !needsEscape(unit, Writer::Slashes::asWritten);
            escaped[unit] = !needsEscape(unit, Writer::Slashes::escaped);
        }
    }
};
constexpr PlainUnits kPlainUnits;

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

QByteArray toUtf8(QStringView text) { return text.toUtf8(); }
QByteArray toUtf8(QLatin1StringView text) { return QString(text).toUtf8(); }

} // namespace

Writer::Writer(Layout layout, Slashes slashes) : m_layout(layout), m_slashes(slashes) {}

// The document grows in place: m_out is kept at its full size and m_used counts what is
// written, so putting a few bytes is a comparison and a copy.
char *Writer::room(qsizetype bytes)
{
    if (m_out.size() - m_used < bytes)
        m_out.resize(std::max(2 * m_out.size(), m_used + bytes + 4096));
    char *at = m_out.data() + m_used;
    m_used += bytes;
    return at;
}

void Writer::put(char c) { *room(1) = c; }

void Writer::put(const char *text, qsizetype length) { std::memcpy(room(length), text, length); }

// Most texts are plain ASCII: they are copied unit by unit straight into place, and only
// from the first unit that needs more is the rest converted and escaped.
template <typename Text> void Writer::putEscaped(Text text)
{
    const qsizetype start = m_used;
    char *to = room(text.size() + 2);
    *to++ = '"';
    const std::array<bool, 256> &isPlain =
        m_slashes == Slashes::escaped ? kPlainUnits.escaped : kPlainUnits.asWritten;
    qsizetype plain = 0;
    for (; plain < text.size(); ++plain) {
        const auto unit = static_cast<char16_t>(text[plain].unicode());
        if (unit >= 0x100 || !isPlain[unit])
            break;
        *to++ = static_cast<char>(unit);
    }
    if (plain == text.size()) {
        *to = '"';
        return;
    }
    m_used = start + 1 + plain;
    const QByteArray utf8 = toUtf8(text.sliced(plain));
    const char *run = utf8.constData();
    const char *end = run + utf8.size();
    for (const char *p = run; p != end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x80 || !needsEscape(byte, m_slashes))
            continue;
        put(run, p - run);
        char escape[6];
        put(escape, escapeOf(byte, escape));
        run = p + 1;
    }
    put(run, end - run);
    put('"');
}

void Writer::newline()
{
    const qsizetype indent = static_cast<qsizetype>(m_hasMembers.size()) * 4;
    char *to = room(1 + indent);
    *to = '\n';
    std::memset(to + 1, ' ', static_cast<size_t>(indent));
}

void Writer::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_hasMembers.empty())
        return;
    if (m_hasMembers.back())
        put(',');
    m_hasMembers.back() = true;
    if (m_layout == Layout::indented)
        newline();
}

void Writer::open(char bracket)
{
    beforeValue();
    put(bracket);
    m_hasMembers.push_back(false);
}

void Writer::close(char bracket)
{
    const bool hadMembers = m_hasMembers.back();
    m_hasMembers.pop_back();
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

void Writer::reserve(qsizetype bytes)
{
    if (m_out.size() >= bytes)
        return;
    m_out.resize(bytes);
#ifdef MADV_HUGEPAGE
    // A fresh buffer of megabytes is faulted in page by page as it is filled; in pages of
    // 2 MiB where the system offers them, that is a few hundred faults instead of thousands.
    constexpr quintptr kHugePage = 2 * 1024 * 1024;
    const auto begin =
        (reinterpret_cast<quintptr>(m_out.data()) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end =
        (reinterpret_cast<quintptr>(m_out.data()) + quintptr(bytes)) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

void Writer::integer(qint64 number)
{
    beforeValue();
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

Result<void> Writer::drain(const std::function<Result<void>(QByteArrayView)> &write)
{
    const qsizetype used = std::exchange(m_used, 0);
    return write(QByteArrayView(m_out.constData(), used));
}

QByteArray Writer::take()
{
    if (m_layout == Layout::indented)
        put('\n');
    m_out.truncate(m_used);
    m_used = 0;
    return std::move(m_out);
}

} // namespace archvane::json
