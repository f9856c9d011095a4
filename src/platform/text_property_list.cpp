/*
 * Parses the brace-and-semicolon text form of a property list into a QVariantMap. A reader walks
 * once through the text with a single position that moves only forward: document() enters the
 * outermost dictionary, and value() picks the parser for each nested item by its first character.
 * Dictionaries and arrays call value() again with a greater depth, which is what the depth limit
 * checks. Failure at any point travels up as an empty optional, so a caller gets the complete map
 * or nothing.
 */
#include "platform/text_property_list.h"

#include "platform/property_list_guards.h"

#include <QVariantList>

namespace archvane {
namespace {

bool isBareCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u == '/' || u == ':' || u == '.' || u == '-';
}

// The digit's value from 0 to 15, or -1 for any other character, which callers use both to refuse
// bad data and to find the end of an escape.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Recursive descent with every step checked against the end of the text; the depth limit
// bounds the recursion.
class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {}

    std::optional<QVariantMap> document()
    {
        if (!skipBlank() || !at(u'{'))
            return std::nullopt;
        auto map = dictionary(0);
        // Only blanks and comments may follow the closing brace; any other text refuses the whole
        // list.
        if (!map || !skipBlank() || m_at != m_text.size())
            return std::nullopt;
        return map;
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    bool at(char16_t c) const { return !atEnd() && m_text[m_at] == c; }
    bool consume(char16_t c)
    {
        if (!at(c))
            return false;
        ++m_at;
        return true;
    }

    // Past white space and comments; false inside a comment that never closes.
    bool skipBlank()
    {
        while (!atEnd()) {
            const QStringView rest = m_text.sliced(m_at);
            if (m_text[m_at].isSpace()) {
                ++m_at;
            } else if (rest.startsWith(u"//")) {
                while (!atEnd() && m_text[m_at] != u'\n' && m_text[m_at] != u'\r')
                    ++m_at;
            } else if (rest.startsWith(u"/*")) {
                const qsizetype end = rest.indexOf(u"*/", 2);
                if (end < 0)
                    return false;
                m_at += end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    std::optional<QVariant> value(int depth)
    {
        // The outermost dictionary has depth 0 and its entries depth 1. Depth 128 is still read
        // and 129 refused, for plain strings as well as containers.
        if (depth > kMaxPropertyListDepth || !skipBlank() || atEnd())
            return std::nullopt;
        switch (m_text[m_at].unicode()) {
        case u'{':
            if (auto map = dictionary(depth))
                return QVariant(*map);
            return std::nullopt;
        case u'(':
            if (auto list = array(depth))
                return QVariant(*list);
            return std::nullopt;
        case u'<':
            if (auto bytes = data())
                return QVariant(*bytes);
            return std::nullopt;
        default:
            // Numbers get no type of their own: a bare 42 becomes the string "42".
            if (auto text = string())
                return QVariant(*text);
            return std::nullopt;
        }
    }

    // Expects the position on the opening brace, which document() and value() have checked. Every
    // entry needs its semicolon, the last one too.
    std::optional<QVariantMap> dictionary(int depth)
    {
        ++m_at; // {
        QVariantMap map;
        for (;;) {
            if (!skipBlank() || atEnd())
                return std::nullopt;
            if (consume(u'}'))
                return map;
            const auto key = string(); // keys are text, never containers or data
            if (!key || !skipBlank() || !consume(u'='))
                return std::nullopt;
            auto entry = value(depth + 1);
            if (!entry || !skipBlank() || !consume(u';'))
                return std::nullopt;
            // A key that occurs twice keeps its last value, since insert() replaces the earlier
            // one.
            map.insert(*key, std::move(*entry));
        }
    }

    // Elements separated by commas; a comma after the last one is allowed.
    std::optional<QVariantList> array(int depth)
    {
        ++m_at; // (
        QVariantList list;
        for (;;) {
            if (!skipBlank() || atEnd())
                return std::nullopt;
            if (consume(u')'))
                return list;
            auto element = value(depth + 1);
            if (!element || !skipBlank())
                return std::nullopt;
            list.append(std::move(*element));
            // The closing parenthesis is only looked at here and consumed at the top of the next
            // pass. So "(a, b,)" gives two elements, while "(a b)" is refused.
            if (!consume(u',') && !at(u')'))
                return std::nullopt;
        }
    }

    // Pairs of hex digits, white space anywhere between them.
    std::optional<QByteArray> data()
    {
        ++m_at; // <
        QByteArray bytes;
        for (;;) {
            // Skips white space only, not comments as skipBlank() does: a "/" in here fails as a
            // hex digit.
            while (!atEnd() && m_text[m_at].isSpace())
                ++m_at;
            if (atEnd())
                return std::nullopt;
            if (consume(u'>'))
                return bytes;
            if (m_at + 1 >= m_text.size())
                return std::nullopt;
            // Both digits of a byte must be adjacent: "<0f a1>" gives two bytes, "<0 f>" nothing.
            // For "a1", 10 << 4 | 1 is 161.
            const int high = hexValue(m_text[m_at]);
            const int low = hexValue(m_text[m_at + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.append(static_cast<char>(high << 4 | low));
            m_at += 2;
        }
    }

    std::optional<QString> string()
    {
        if (at(u'"') || at(u'\''))
            return quoted();
        const qsizetype start = m_at;
        while (!atEnd() && isBareCharacter(m_text[m_at]))
            ++m_at;
        // A bare string cannot be empty, so a stray character such as ";" fails here; an empty
        // text has to be written with quotes.
        if (m_at == start)
            return std::nullopt;
        return m_text.sliced(start, m_at - start).toString();
    }

    std::optional<QString> quoted()
    {
        const QChar quote = m_text[m_at++];
        QString text;
        for (;;) {
            if (atEnd())
                return std::nullopt;
            const QChar c = m_text[m_at++];
            // Only the kind of quote that opened the text closes it, so 'say "hi"' needs no
            // escapes.
            if (c == quote)
                return text;
            if (c != u'\\') {
                text.append(c);
                continue;
            }
            if (atEnd())
                return std::nullopt;
            text.append(escaped(m_text[m_at++]));
        }
    }

    // The character an escape stands for; the one after the backslash has been read.
    QChar escaped(QChar c)
    {
        switch (c.unicode()) {
        case u'a':
            return u'\a';
        case u'b':
            return u'\b';
        case u'f':
            return u'\f';
        case u'n':
            return u'\n';
        case u'r':
            return u'\r';
        case u't':
            return u'\t';
        case u'v':
            return u'\v';
        case u'U': { // up to four hex digits
            // Stops early at the first character that is no hex digit. Four digits fill one UTF-16
            // unit, so a character above U+FFFF takes two escapes, one for each surrogate.
            char16_t code = 0;
            for (int i = 0; i < 4 && !atEnd() && hexValue(m_text[m_at]) >= 0; ++i)
                code = static_cast<char16_t>(code << 4 | hexValue(m_text[m_at++]));
            return QChar(code);
        }
        default:
            break;
        }
        if (c >= u'0' && c <= u'7') { // up to three octal digits
            // The first digit is already in c, so the loop reads at most two more: \101 gives (1
            // << 3 | 0) << 3 | 1 = 65, the letter A.
            char16_t code = c.unicode() - u'0';
            for (int i = 1; i < 3 && !atEnd() && m_text[m_at] >= u'0' && m_text[m_at] <= u'7'; ++i)
                code = static_cast<char16_t>(code << 3 | (m_text[m_at++].unicode() - u'0'));
            return QChar(code);
        }
        return c; // \" \' \\ and any other character stand for themselves
    }

    // A view, not a copy: the text must outlive the reader.
    QStringView m_text;
    // Never greater than the text's size, which sliced() in skipBlank() relies on.
    qsizetype m_at = 0;
};

} // namespace

// The map owns copies of its strings and bytes, so it stays valid after the text is gone.
std::optional<QVariantMap> parseTextPropertyList(QStringView text)
{
    return Reader(text).document();
}

} // namespace archvane
