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

// Takes the next bytes of a document written out as it is made.
using WriteBytes = std::function<Result<void>(QByteArrayView)>;

// Writes one JSON document front to back.
class Writer {
public:
    enum class Layout { compact, indented };
    enum class Slashes { asWritten, escaped };

    // The document is held whole until it is taken.
    explicit Writer(Layout layout = Layout::compact, Slashes slashes = Slashes::asWritten);
    // The document is handed to write as it is made, each time a buffer of about pieceBytes
    // is full: the buffer is reused, so it stays in the processor's cache and is never
    // faulted in afresh, and the document is never held whole. Only a single value larger
    // than the buffer makes it grow.
    Writer(Layout layout, Slashes slashes, WriteBytes write, qsizetype pieceBytes);
    // It writes through a pointer into its buffer: a copy would write into the same bytes.
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;
    Writer(Writer &&) = default;
    Writer &operator=(Writer &&) = default;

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

    // The document; an indented one ends with a line feed.
    QByteArray take();
    // For a document written out as it is made: the bytes since the last drain, handed on
    // and forgotten; the writer goes on where it stands.
    Result<void> drain(const WriteBytes &write);
    // A writer that hands the document on: whether a piece failed to go out. From the first
    // failure on, nothing more is handed on; the caller may stop early.
    bool failed() const { return !m_handedOn; }
    // The same: hands on the rest of the document; the first failure, if any.
    Result<void> finish();

private:
    void beforeValue();
    template <typename Text> void keyOf(Text name);
    template <typename Text> void stringOf(Text text);
    template <typename Text> void putEscaped(Text text);
    template <typename Text> void putConverted(Text text);
    // The next bytes of the document, to be filled by the caller.
    char *room(qsizetype bytes)
    {
        if (m_capacity - m_used < bytes) [[unlikely]]
            makeRoom(bytes);
        char *at = m_data + m_used;
        m_used += bytes;
        return at;
    }
    void makeRoom(qsizetype bytes);
    void handOn();
    void put(char c);
    void put(const char *text, qsizetype length);
    void open(char bracket);
    void close(char bracket);
    void newline();

    QByteArray m_out; // at its full size, m_capacity; the document is its first m_used bytes
    char *m_data = nullptr;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
    WriteBytes m_write; // set for a document handed on as it is made
    Result<void> m_handedOn;
    Layout m_layout;
    Slashes m_slashes;
    bool m_hasMembers = false;     // of the innermost open container
    std::vector<bool> m_enclosing; // the same of each container it is in
    bool m_afterKey = false;
};

} // namespace archvane::json
