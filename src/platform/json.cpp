#include "platform/json.h"

#include <utility>

namespace archvane::json {
namespace {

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

} // namespace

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
