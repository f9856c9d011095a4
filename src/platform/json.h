#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace archvane::json {

// The writer of our large JSON documents (the scan cache, the JSON report), front to back
// into one buffer. Qt's JSON classes build every object through a sorted CBOR container,
// which costs tens of microseconds per scan item. They are read by json_reader.h.

// A key spelled out in the program, checked when the program is built to need no escape,
// so that it is written with one copy.
class Key {
public:
    template <size_t N> consteval Key(const char (&name)[N]) : m_name(name, N - 1)
    {
        for (const char c : m_name) {
            if (c < 0x20 || c == '"' || c == '\\' || c == '/' ||
                static_cast<unsigned char>(c) >= 0x80)
                throw "a key spelled out in the program must need no escape";
        }
    }
    std::string_view name() const { return m_name; }

private:
    std::string_view m_name;
};

// Writes one JSON document front to back.
class Writer {
public:
    enum class Layout { compact, indented };
    enum class Slashes { asWritten, escaped };

    explicit Writer(Layout layout = Layout::compact, Slashes slashes = Slashes::asWritten);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next value inside an object.
    void key(QStringView name);
    void key(QLatin1StringView name);
    void key(Key name);
    void string(QStringView text);
    void string(QLatin1StringView text);
    void integer(qint64 number);
    void boolean(bool value);
    void null();
    // The text, or null when there is none.
    void stringOrNull(const std::optional<QString> &text);
    // An array of the texts.
    void strings(const QStringList &texts);

    // Room for a document of about this size, allocated once.
    void reserve(qsizetype bytes);
    // The document; an indented one ends with a line feed.
    QByteArray take();
    // For a document written out as it is made: the bytes since the last drain, handed on
    // and forgotten; the writer goes on where it stands.
    Result<void> drain(const std::function<Result<void>(QByteArrayView)> &write);

private:
    void beforeValue();
    template <typename Text> void keyOf(Text name);
    template <typename Text> void stringOf(Text text);
    template <typename Text> void putEscaped(Text text);
    // The next bytes of the document, to be filled by the caller.
    char *room(qsizetype bytes);
    void put(char c);
    void put(const char *text, qsizetype length);
    void open(char bracket);
    void close(char bracket);
    void newline();

    QByteArray m_out; // at its full size; the document is its first m_used bytes
    qsizetype m_used = 0;
    Layout m_layout;
    Slashes m_slashes;
    std::vector<bool> m_hasMembers; // per open container
    bool m_afterKey = false;
};

} // namespace archvane::json
