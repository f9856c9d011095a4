/*
 * Walks BER data one element at a time without copying it. BerReader::next() asks readElement for
 * the span at its offset, which takes tag and length from readHeader, and hands out views into the
 * caller's data, so that data must outlive the elements. A definite length is used to step over
 * the contents unread; an indefinite one is resolved by walking the inner elements recursively.
 */
#include "platform/ber_reader.h"

namespace archvane {
namespace {

constexpr int kMaxNesting = 64;
constexpr quint8 kConstructedBit = 0x20;

struct Header {
    quint8 tag = 0;
    qsizetype headerLength = 0;
    std::optional<qsizetype> contentLength; // none: indefinite
};

std::optional<Header> readHeader(QByteArrayView data, qsizetype at)
{
    if (at + 2 > data.size())
        return std::nullopt;
    Header header;
    header.tag = static_cast<quint8>(data[at]);
    if ((header.tag & 0x1F) == 0x1F)
        return std::nullopt; // tag numbers above 30 do not occur in the structures we read
    const auto first = static_cast<quint8>(data[at + 1]);
    header.headerLength = 2;
    if (first < 0x80) {
        header.contentLength = first;
    } else if (first == 0x80) {
        if (!(header.tag & kConstructedBit))
            return std::nullopt;
    } else {
        const int count = first & 0x7F;
        if (count > 4 || at + 2 + count > data.size())
            return std::nullopt;
        qsizetype length = 0;
        // Big-endian length octets: 82 01 0A gives count 2, a length of 1 * 256 + 10 = 266 and,
        // with the tag, a header of 4 octets.
        for (int i = 0; i < count; ++i)
            length = (length << 8) | static_cast<quint8>(data[at + 2 + i]);
        header.contentLength = length;
        header.headerLength += count;
    }
    return header;
}

// The element at offset: its tag, where its contents lie and where it ends.
struct Span {
    quint8 tag = 0;
    qsizetype contentStart = 0;
    qsizetype contentEnd = 0;
    qsizetype end = 0;
};

std::optional<Span> readElement(QByteArrayView data, qsizetype at, int depth)
{
    // Depth grows only through nested indefinite lengths; the limit bounds the recursion on
    // hostile or damaged input.
    if (depth > kMaxNesting)
        return std::nullopt;
    const auto header = readHeader(data, at);
    if (!header)
        return std::nullopt;
    const qsizetype start = at + header->headerLength;
    if (header->contentLength) {
        // Compared with what is left, so start + length is formed only once it is known to fit.
        if (*header->contentLength > data.size() - start)
            return std::nullopt;
        const qsizetype end = start + *header->contentLength;
        return Span{header->tag, start, end, end};
    }
    // Indefinite: elements follow until the end-of-contents octets 00 00.
    qsizetype cursor = start;
    // Example 30 80 02 01 05 00 00: contents start at 2, the integer ends at 5, the zeros there
    // give contentEnd 5 and end 7.
    for (;;) {
        if (cursor + 2 > data.size())
            return std::nullopt;
        if (data[cursor] == 0 && data[cursor + 1] == 0)
            return Span{header->tag, start, cursor, cursor + 2};
        const auto inner = readElement(data, cursor, depth + 1);
        if (!inner)
            return std::nullopt;
        cursor = inner->end;
    }
}

} // namespace

std::optional<BerElement> BerReader::next()
{
    if (atEnd())
        return std::nullopt;
    const auto span = readElement(m_data, m_offset, 0);
    if (!span) {
        // Jumping to the end makes atEnd() true, so loops over this reader stop after malformed
        // data.
        m_offset = m_data.size();
        return std::nullopt;
    }
    BerElement element{span->tag,
                       m_data.sliced(span->contentStart, span->contentEnd - span->contentStart),
                       m_data.sliced(m_offset, span->end - m_offset)};
    m_offset = span->end;
    return element;
}

std::optional<BerElement> BerReader::nextIf(quint8 tag)
{
    if (atEnd() || static_cast<quint8>(m_data[m_offset]) != tag)
        return std::nullopt;
    return next();
}

} // namespace archvane
