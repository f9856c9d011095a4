#include "platform/json.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

namespace archvane::json {
namespace {

constexpr int kMaxDepth = 512;

class Parser {
public:
    explicit Parser(const QByteArray &text)
        : m_p(text.constData()), m_begin(text.constData()), m_end(text.constData() + text.size())
    {
    }

    Result<Value> document()
    {
        Value value = parseValue(0);
        skipSpace();
        if (!m_error && m_p != m_end)
            fail("garbage after the value");
        if (m_error)
            return Error{QStringLiteral("The given data was not valid JSON: %1 at offset %2.")
                             .arg(QLatin1String(m_error))
                             .arg(m_errorOffset)};
        return value;
    }

private:
    void fail(const char *what)
    {
        if (!m_error) {
            m_error = what;
            m_errorOffset = m_p - m_begin;
        }
        m_p = m_end; // stop everything that follows
    }

    // Indented documents are half whitespace: one table lookup per byte.
    void skipSpace()
    {
        static constexpr auto kSpace = [] {
            std::array<bool, 256> space{};
            for (unsigned char c : {' ', '\n', '\r', '\t'})
                space[c] = true;
            return space;
        }();
        while (m_p != m_end && kSpace[static_cast<unsigned char>(*m_p)])
            ++m_p;
    }

    bool literal(const char *word)
    {
        for (const char *w = word; *w; ++w, ++m_p) {
            if (m_p == m_end || *m_p != *w) {
                fail("unknown literal");
                return false;
            }
        }
        return true;
    }

    Value parseValue(int depth)
    {
        skipSpace();
        if (m_p == m_end) {
            fail("unexpected end of data");
            return {};
        }
        switch (*m_p) {
        case '{':
            return parseObject(depth + 1);
        case '[':
            return parseArray(depth + 1);
        case '"':
            return parseString();
        case 't':
            return literal("true") ? Value(true) : Value();
        case 'f':
            return literal("false") ? Value(false) : Value();
        case 'n':
            return literal("null") ? Value::null() : Value();
        default:
            return parseNumber();
        }
    }

    // Members and elements gather in a buffer per depth that keeps its capacity, so each
    // container is allocated once at its final size.
    template <typename T> static std::vector<T> takeExact(std::vector<T> &gathered)
    {
        std::vector<T> exact;
        exact.reserve(gathered.size());
        std::move(gathered.begin(), gathered.end(), std::back_inserter(exact));
        gathered.clear();
        return exact;
    }

    Value parseObject(int depth)
    {
        if (depth > kMaxDepth) {
            fail("nested too deeply");
            return {};
        }
        ++m_p; // {
        skipSpace();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return Object();
        }
        for (;;) {
            skipSpace();
            if (m_p == m_end || *m_p != '"') {
                fail("expected a key");
                return {};
            }
            std::string key = parseKey();
            skipSpace();
            if (m_p == m_end || *m_p != ':') {
                fail("expected a colon");
                return {};
            }
            ++m_p;
            Value value = parseValue(depth);
            if (m_error)
                return {};
            // Taken after the value: the value's own containers use the deeper buffers.
            scratchAt(m_members, depth).emplace_back(std::move(key), std::move(value));
            skipSpace();
            if (m_p != m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            if (m_p != m_end && *m_p == '}') {
                ++m_p;
                return Object(takeExact(m_members[depth]));
            }
            fail("expected a comma or the end of the object");
            return {};
        }
    }

    Value parseArray(int depth)
    {
        if (depth > kMaxDepth) {
            fail("nested too deeply");
            return {};
        }
        ++m_p; // [
        skipSpace();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return Array();
        }
        for (;;) {
            Value element = parseValue(depth);
            if (m_error)
                return {};
            scratchAt(m_elements, depth).push_back(std::move(element));
            skipSpace();
            if (m_p != m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            if (m_p != m_end && *m_p == ']') {
                ++m_p;
                return takeExact(m_elements[depth]);
            }
            fail("expected a comma or the end of the array");
            return {};
        }
    }

    // The buffer of a depth, created on first use; its contents belong to the container
    // being read at that depth.
    template <typename T> std::vector<T> &scratchAt(std::vector<std::vector<T>> &buffers, int depth)
    {
        if (buffers.size() <= static_cast<size_t>(depth))
            buffers.resize(depth + 1);
        return buffers[depth];
    }

    // A key as UTF-8; without escapes straight from the input.
    std::string parseKey()
    {
        const char *start = m_p + 1;
        const char *p = start;
        while (p != m_end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
            ++p;
        if (p != m_end && *p == '"') {
            m_p = p + 1;
            return std::string(start, p);
        }
        return parseString().toString().toStdString();
    }

    int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::optional<char16_t> hexUnit()
    {
        if (m_end - m_p < 4) {
            fail("short \\u escape");
            return std::nullopt;
        }
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(m_p[i]);
            if (digit < 0) {
                fail("invalid \\u escape");
                return std::nullopt;
            }
            unit = unit * 16 + digit;
        }
        m_p += 4;
        return static_cast<char16_t>(unit);
    }

    Value parseString()
    {
        ++m_p; // "
        const char *start = m_p;
        // The common case: no escapes, so the bytes convert in one go.
        while (m_p != m_end && *m_p != '"' && *m_p != '\\') {
            if (static_cast<unsigned char>(*m_p) < 0x20) {
                fail("control character in a string");
                return {};
            }
            ++m_p;
        }
        if (m_p == m_end) {
            fail("unterminated string");
            return {};
        }
        if (*m_p == '"') {
            QString text = QString::fromUtf8(start, m_p - start);
            ++m_p;
            return text;
        }
        // With escapes (every "\/" of a path among them) the bytes gather in one buffer that
        // keeps its capacity, and convert in one go; only a \u escape adds a unit directly.
        QString text;
        QByteArray &pending = m_pending;
        pending.resize(0);
        pending.append(start, m_p - start);
        while (*m_p != '"') {
            if (*m_p == '\\') {
                ++m_p;
                if (m_p == m_end) {
                    fail("unterminated string");
                    return {};
                }
                const char escape = *m_p++;
                switch (escape) {
                case '"':
                case '\\':
                case '/':
                    pending += escape;
                    break;
                case 'b':
                    pending += '\b';
                    break;
                case 'f':
                    pending += '\f';
                    break;
                case 'n':
                    pending += '\n';
                    break;
                case 'r':
                    pending += '\r';
                    break;
                case 't':
                    pending += '\t';
                    break;
                case 'u': {
                    const auto unit = hexUnit();
                    if (!unit)
                        return {};
                    text += QString::fromUtf8(pending);
                    pending.resize(0);
                    text += QChar(*unit); // a surrogate pair arrives as two escapes
                    break;
                }
                default:
                    fail("invalid escape");
                    return {};
                }
            } else {
                const char *run = m_p;
                while (m_p != m_end && *m_p != '"' && *m_p != '\\') {
                    if (static_cast<unsigned char>(*m_p) < 0x20) {
                        fail("control character in a string");
                        return {};
                    }
                    ++m_p;
                }
                pending.append(run, m_p - run);
            }
            if (m_p == m_end) {
                fail("unterminated string");
                return {};
            }
        }
        text += QString::fromUtf8(pending);
        ++m_p; // closing "
        return text;
    }

    Value parseNumber()
    {
        const char *start = m_p;
        if (m_p != m_end && *m_p == '-')
            ++m_p;
        const auto digits = [this] {
            const char *first = m_p;
            while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            return m_p - first;
        };
        const char *integerStart = m_p;
        const auto integerDigits = digits();
        if (integerDigits == 0 || (integerDigits > 1 && *integerStart == '0')) {
            fail(integerDigits == 0 ? "unexpected character" : "leading zero in a number");
            return {};
        }
        bool integral = true;
        if (m_p != m_end && *m_p == '.') {
            integral = false;
            ++m_p;
            if (digits() == 0) {
                fail("digits expected after the point");
                return {};
            }
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            integral = false;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (digits() == 0) {
                fail("digits expected in the exponent");
                return {};
            }
        }
        const std::string literal(start, m_p);
        Value::Number number;
        number.value = std::strtod(literal.c_str(), nullptr);
        if (integral) {
            errno = 0;
            const long long exact = std::strtoll(literal.c_str(), nullptr, 10);
            if (errno == 0)
                number.integer = exact;
        }
        return number;
    }

    const char *m_p;
    const char *m_begin;
    const char *m_end;
    const char *m_error = nullptr;
    qsizetype m_errorOffset = 0;
    std::vector<std::vector<Object::Member>> m_members;
    std::vector<Array> m_elements;
    QByteArray m_pending; // the unescaped bytes of the string being read
};

bool needsEscape(char16_t unit, Writer::Slashes slashes)
{
    return unit < 0x20 || unit == u'"' || unit == u'\\' ||
           (unit == u'/' && slashes == Writer::Slashes::escaped);
}

void appendEscape(QByteArray &out, unsigned char byte)
{
    static const char hex[] = "0123456789abcdef";
    switch (byte) {
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    case '\b':
        out += "\\b";
        break;
    case '\f':
        out += "\\f";
        break;
    default:
        if (byte < 0x20) {
            const char escape[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
            out.append(escape, sizeof escape);
        } else {
            const char escape[] = {'\\', static_cast<char>(byte)};
            out.append(escape, sizeof escape);
        }
    }
}

void appendEscaped(QByteArray &out, QStringView text, Writer::Slashes slashes)
{
    // Most texts are plain ASCII: copied unit by unit into place.
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || needsEscape(c.unicode(), slashes)) {
            plain = false;
            break;
        }
    }
    if (plain) {
        const qsizetype start = out.size();
        out.resize(start + text.size() + 2);
        char *to = out.data() + start;
        *to++ = '"';
        for (const QChar c : text)
            *to++ = static_cast<char>(c.unicode());
        *to = '"';
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    const char *run = utf8.constData();
    const char *end = run + utf8.size();
    for (const char *p = run; p != end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x80 || !needsEscape(byte, slashes))
            continue;
        out.append(run, p - run);
        appendEscape(out, byte);
        run = p + 1;
    }
    out.append(run, end - run);
    out += '"';
}

bool sameAsciiKey(const std::string &stored, QStringView key)
{
    if (stored.size() != static_cast<size_t>(key.size()))
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (static_cast<unsigned char>(stored[i]) != key[i].unicode())
            return false;
    }
    return true;
}

} // namespace

Object::Object(std::vector<Member> members) : m_members(std::move(members)) {}

const Value *Object::find(QStringView key) const
{
    const bool ascii =
        std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 0x80; });
    const std::string utf8 = ascii ? std::string() : key.toUtf8().toStdString();
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it) {
        if (ascii ? sameAsciiKey(it->first, key) : it->first == utf8)
            return &it->second;
    }
    return nullptr;
}

const Value &Object::value(QStringView key) const
{
    static const Value undefined;
    const Value *found = find(key);
    return found ? *found : undefined;
}

Value Value::null()
{
    Value value;
    value.m_data = Null{};
    return value;
}

bool Value::toBool() const
{
    const bool *value = std::get_if<bool>(&m_data);
    return value && *value;
}

double Value::toDouble() const
{
    const Number *number = std::get_if<Number>(&m_data);
    return number ? number->value : 0;
}

std::optional<qint64> Value::toInteger() const
{
    const Number *number = std::get_if<Number>(&m_data);
    if (!number)
        return std::nullopt;
    if (number->integer)
        return number->integer;
    // 2^63 as a double: everything below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (std::trunc(number->value) != number->value || number->value >= limit ||
        number->value < -limit)
        return std::nullopt;
    return static_cast<qint64>(number->value);
}

const QString &Value::toString() const
{
    static const QString empty;
    const QString *text = std::get_if<QString>(&m_data);
    return text ? *text : empty;
}

const Array &Value::toArray() const
{
    static const Array empty;
    const Array *array = std::get_if<Array>(&m_data);
    return array ? *array : empty;
}

const Object &Value::toObject() const
{
    static const Object empty;
    const Object *object = std::get_if<Object>(&m_data);
    return object ? *object : empty;
}

Result<Value> parse(const QByteArray &text) { return Parser(text).document(); }

Writer::Writer(Layout layout, Slashes slashes) : m_layout(layout), m_slashes(slashes) {}

void Writer::newline()
{
    m_out += '\n';
    m_out.append(static_cast<qsizetype>(m_hasMembers.size()) * 4, ' ');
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
        m_out += ',';
    m_hasMembers.back() = true;
    if (m_layout == Layout::indented)
        newline();
}

void Writer::open(char bracket)
{
    beforeValue();
    m_out += bracket;
    m_hasMembers.push_back(false);
}

void Writer::close(char bracket)
{
    const bool hadMembers = m_hasMembers.back();
    m_hasMembers.pop_back();
    if (hadMembers && m_layout == Layout::indented)
        newline();
    m_out += bracket;
}

void Writer::beginObject() { open('{'); }
void Writer::endObject() { close('}'); }
void Writer::beginArray() { open('['); }
void Writer::endArray() { close(']'); }

void Writer::key(QStringView name)
{
    beforeValue();
    appendEscaped(m_out, name, m_slashes);
    m_out += m_layout == Layout::indented ? ": " : ":";
    m_afterKey = true;
}

void Writer::string(QStringView text)
{
    beforeValue();
    appendEscaped(m_out, text, m_slashes);
}

void Writer::integer(qint64 number)
{
    beforeValue();
    m_out += QByteArray::number(number);
}

void Writer::boolean(bool value)
{
    beforeValue();
    m_out += value ? "true" : "false";
}

void Writer::null()
{
    beforeValue();
    m_out += "null";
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

QByteArray Writer::take()
{
    if (m_layout == Layout::indented)
        m_out += '\n';
    return std::move(m_out);
}

} // namespace archvane::json
