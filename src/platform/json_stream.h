#pragma once

#include "platform/json_reader.h"
#include "platform/result.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archvane::json {

// Reads a JSON document front to back from a source of bytes, a chunk at a time: what is
// held is one chunk and the value being read, never the document, so its size does not
// bound the memory. The reads mirror Reader's and check as strictly (RFC 8259, UTF-8,
// nesting to kMaxDepth): every value is read whole, skip() walks through what the decoder
// does not want, and a value of the wrong type is walked through before that is reported.
// A single string or number longer than kMaxStreamValueBytes is refused as the document's
// fault, so that no value can make the reader hold more.
inline constexpr qsizetype kMaxStreamValueBytes = 1 << 20;

class Stream {
public:
    // Puts up to capacity bytes into buffer: how many, 0 at the end, or the reason it
    // cannot read on.
    using Source = std::function<Result<qint64>(char *buffer, qint64 capacity)>;
    explicit Stream(Source source);
    // A document at hand, which must outlive the stream.
    explicit Stream(QByteArrayView document);

    // Texts that many values of a document repeat (a kind, a vendor) can be read as
    // Share::repeats: each distinct one is then made once and its copies share it.
    enum class Share { no, repeats };
    Read string(QString &into, Share share = Share::no);
    // The string's UTF-8 bytes, valid until the next read.
    Read utf8(std::string_view &into);
    // A string, or null for none.
    Read optionalString(std::optional<QString> &into, Share share = Share::no);
    Read boolean(bool &into);
    // A whole number that fits in 64 bits, also when written with a fraction of zero.
    Read integer(qint64 &into);
    // The value is null (then consumed); a value of another type is left unread.
    Read isNull(bool &null);
    // Walks through a value of any type, checking it.
    Read skip();

    // Calls visit(std::string_view key) for each member in document order; visit reads or
    // skips the member's value and returns how that went (the key is valid until the value
    // is read). A visit's wrongType is for the visitor to note; the first notJson or stop
    // ends the walk and is returned. wrongType when the value is no object.
    template <typename Visit> Read members(Visit visit);
    // The same for the elements of an array: visit().
    template <typename Visit> Read elements(Visit visit);

    // Whether a read gave notJson, and the error that names its fault.
    bool failed() const { return m_fault.has_value(); }
    Error notJsonError() const;

    // Gives the root to decode(Stream &) -> Result<T> when it is an object; after the root
    // only whitespace may follow. A fault of the text wins over what the decoder made of it.
    // A valid document whose root is no object gives wrongRoot.
    template <typename T, typename Decode>
    Result<T> readDocument(const Error &wrongRoot, Decode decode);

private:
    enum class Step { value, end, fault };
    // Past the opening bracket of an object or array, one level deeper; wrongType after
    // walking through a value of another kind.
    Read open(char bracket);
    // Before a member or an element: value when one follows (for a member, past its key,
    // which is in m_key, and the colon), end past the closing bracket, fault otherwise.
    Step next(char close, bool first, bool member);
    // The members or elements of the object or array that opens with bracket, each given
    // to visit().
    template <typename Visit> Read walk(char bracket, Visit visit);
    Read fail(simdjson::error_code cause);
    Read tooLong();

    // The next byte after whitespace, 0 at the end (or on a fault).
    char peek();
    // Makes at least count bytes available from m_at unless the document ends first; the
    // bytes before m_at are let go. False at the end, on a read fault or a value too long.
    bool have(size_t count);
    bool readMore();
    // into is left alone when there is none: the string is only checked.
    Read scanString(std::string_view *into);
    Read scanNumber(std::string_view &into);
    Read scanAtom(std::string_view atom, simdjson::error_code fault);
    Read skipValue();

    Source m_source;
    std::vector<char> m_buffer;
    size_t m_at = 0;  // the next byte to read
    size_t m_end = 0; // past the last byte held
    bool m_sourceDone = false;
    size_t m_depth = 0;
    std::string m_key;       // the key of the member being read
    std::string m_unescaped; // a string with escapes, decoded
    // Texts shared are few in a report (names of kinds, vendors); a document with more
    // distinct ones gets copies of the rest, so sharing cannot make the reader hold more.
    SharedTexts m_shared{4096};
    std::optional<Error> m_fault;
};

// ---------------------------------------------------------------------------------------

template <typename Visit> Read Stream::walk(char bracket, Visit visit)
{
    if (const Read opened = open(bracket); opened != Read::ok)
        return opened;
    const bool object = bracket == '{';
    for (bool first = true;; first = false) {
        switch (next(object ? '}' : ']', first, object)) {
        case Step::end:
            return Read::ok;
        case Step::fault:
            return Read::notJson;
        case Step::value:
            break;
        }
        if (const Read read = visit(); read == Read::notJson || read == Read::stop)
            return read;
    }
}

template <typename Visit> Read Stream::members(Visit visit)
{
    return walk('{', [&] { return visit(std::string_view(m_key)); });
}

template <typename Visit> Read Stream::elements(Visit visit) { return walk('[', visit); }

template <typename T, typename Decode>
Result<T> Stream::readDocument(const Error &wrongRoot, Decode decode)
{
    const char first = peek();
    if (failed())
        return notJsonError();
    if (first == 0)
        return detail::notJson(simdjson::EMPTY);
    std::optional<Result<T>> decoded;
    if (first == '{')
        decoded.emplace(decode(*this));
    else
        skip();
    if (!failed() && peek() != 0 && !failed())
        fail(simdjson::TRAILING_CONTENT);
    if (failed())
        return notJsonError();
    if (!decoded)
        return wrongRoot;
    return std::move(*decoded);
}

} // namespace archvane::json
