/*
 * Runs a JSON text through a state machine whose place, depths and escape flag live in members, so
 * the text may be cut between any two bytes. Bytes go in runs to the rest or to the batch being
 * filled, which is closed and passed to the callback as soon as it is large enough or the array
 * ends. With the key items, {"n":1,"items":[1, 2]} leaves {"n":1,"items":[]} as the rest and gives
 * the batch [1,2]. Pieces are fed in order and finish() is asked last; batches may already have
 * gone out when a later byte ends the splitting.
 */
#include "platform/json_array_splitter.h"

#include <cstring>

namespace archvane::json {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool opens(char c) { return c == '{' || c == '['; }
bool closes(char c) { return c == '}' || c == ']'; }

} // namespace

// The key is kept as a view, so its bytes must outlive the splitter.
MemberArraySplitter::MemberArraySplitter(std::string_view key, qsizetype batchBytes,
                                         qsizetype padding, Batch batch)
    : m_key(key), m_batchBytes(batchBytes), m_padding(padding), m_batch(std::move(batch))
{
}

// Ending is final: with m_stopped set, later calls of feed() read nothing and finish() answers
// false. A callback that wants no more batches ends the splitting the same way.
MemberArraySplitter::State MemberArraySplitter::otherShape()
{
    m_stopped = true;
    return State::otherShape;
}

MemberArraySplitter::State MemberArraySplitter::feed(std::string_view bytes)
{
    if (m_stopped)
        return State::otherShape;
    // Bytes are copied in runs: each run goes whole to the rest, to the batch, or nowhere (the
    // white space and commas between elements, made anew in the batch).
    enum class Into { nowhere, rest, elements };
    Into into = Into::nowhere;
    size_t runStart = 0;
    // Copies nothing until the destination changes, then appends the whole run from runStart up
    // to, but not including, at. It must therefore be called before a byte is dealt with, and
    // before m_elements is handed over, or the end of the last element would be missing from the
    // batch.
    const auto route = [&](size_t at, Into next) {
        if (next == into)
            return;
        if (into != Into::nowhere && at > runStart)
            (into == Into::rest ? m_rest : m_elements)
                .append(bytes.data() + runStart, qsizetype(at - runStart));
        into = next;
        runStart = at;
    };
    const size_t size = bytes.size();
    for (size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        switch (m_place) {
        case Place::restString:
        case Place::keyString: {
            route(i, Into::rest);
            size_t end = i;
            if (m_escaped) { // this byte is the escaped one
                m_escaped = false;
                ++end;
            }
            while (end < size && bytes[end] != '"' && bytes[end] != '\\')
                ++end;
            if (m_place == Place::keyString)
                m_keyText.append(bytes.data() + i, qsizetype(end - i));
            if (end >= size) {
                // The string goes on in the next piece. The loop ends here, and m_place still says
                // which kind of string is open.
                i = size;
                break;
            }
            i = end;
            if (bytes[end] == '\\') {
                m_escaped = true;
                m_keyEscaped = m_keyEscaped || m_place == Place::keyString;
                break;
            }
            // The closing quote.
            if (m_place == Place::keyString) {
                // A key with an escape may spell the member's name another way.
                if (m_keyEscaped)
                    return otherShape();
                const bool isMember =
                    std::string_view(m_keyText.constData(), size_t(m_keyText.size())) == m_key;
                if (isMember && m_found) // the member twice
                    return otherShape();
                // Until the next comma at depth 1, a string is a value: in {"a":"b","c":1} the "b"
                // is not compared with the member's key.
                m_expectKey = false;
                m_place = isMember ? Place::afterKey : Place::outside;
            } else {
                m_place = Place::outside;
            }
            break;
        }
        case Place::beforeRoot:
            route(i, Into::rest);
            if (c == '{') {
                m_depth = 1;
                m_expectKey = true;
                m_place = Place::outside;
            } else if (!isSpace(c)) {
                return otherShape();
            }
            break;
        case Place::outside:
            route(i, Into::rest);
            if (c == '"') {
                // Only strings at depth 1 can be the member's key, so a key of the same name in a
                // nested object stays plain text of the rest.
                m_place = m_depth == 1 && m_expectKey ? Place::keyString : Place::restString;
                m_keyText.resize(0);
                m_keyEscaped = false;
            } else if (opens(c)) {
                ++m_depth;
            } else if (closes(c)) {
                if (--m_depth == 0)
                    m_place = Place::afterRoot;
            } else if (m_depth == 1 && c == ',') {
                m_expectKey = true;
            }
            break;
        case Place::afterKey:
            route(i, Into::rest);
            if (c == ':')
                m_place = Place::beforeArray;
            else if (!isSpace(c))
                return otherShape();
            break;
        case Place::beforeArray:
            route(i, Into::rest);
            if (c == '[') {
                // Set at the bracket, not at the key, since only an array counts as the member
                // found. The bracket itself belongs to the rest, as does the closing one, which
                // leaves the empty array there.
                m_found = true;
                m_place = Place::beforeFirst;
            } else if (!isSpace(c)) {
                return otherShape();
            }
            break;
        case Place::beforeFirst:
        case Place::beforeElement:
            if (isSpace(c)) {
                route(i, Into::nowhere);
            } else if (c == ']' && m_place == Place::beforeFirst) {
                route(i, Into::rest);
                m_place = Place::outside;
            } else if (c == ']' || c == ',') {
                return otherShape();
            } else {
                route(i, Into::nowhere);
                // The element's bytes wait in the open run while startElement() appends its
                // bracket or comma at once, so the separator lands in front of them.
                route(i, Into::elements);
                startElement(c);
            }
            break;
        case Place::inElement:
        case Place::elementString:
            if (m_scalar && (isSpace(c) || c == ',' || c == ']')) {
                m_place = Place::afterElement;
                // At the first byte of a piece this wraps below zero, which is defined for size_t,
                // and the loop's increment brings it back to 0. The byte is then read again as one
                // after the element.
                --i; // what ends a number or literal is read after it
                break;
            }
            route(i, Into::elements);
            if (!m_scalar)
                i = pastElementBytes(bytes, i) - 1;
            break;
        case Place::afterElement:
            if (isSpace(c)) {
                route(i, Into::nowhere);
            } else if (c == ',') {
                route(i, Into::nowhere);
                m_place = Place::beforeElement;
                // The size is tested only between elements, so an element is never split and a
                // batch may exceed m_batchBytes. With a limit of 4, the elements 1, 2, 3 fill the
                // batch to "[1,2" at the second comma, which goes out as [1,2]; the 3 follows as
                // [3] at the closing bracket.
                if (m_elements.size() >= m_batchBytes && !handOver())
                    return otherShape();
            } else if (c == ']') {
                route(i, Into::rest);
                m_place = Place::outside;
                if (!m_elements.isEmpty() && !handOver())
                    return otherShape();
            } else {
                return otherShape();
            }
            break;
        case Place::afterRoot:
            route(i, Into::rest); // the parser of the rest says whether it is only white space
            break;
        }
    }
    // The open run is known only to this call and points into the caller's bytes, so it is copied
    // before returning.
    route(size, Into::nowhere);
    return State::splitting;
}

// Most of the text is in the elements' strings: they are passed over a quote at a time.
size_t MemberArraySplitter::pastElementBytes(std::string_view bytes, size_t at)
{
    const char *const data = bytes.data();
    const size_t size = bytes.size();
    while (at < size) {
        if (m_place == Place::elementString) {
            if (m_escaped) {
                m_escaped = false;
                ++at;
                continue;
            }
            const auto *quote = static_cast<const char *>(std::memchr(data + at, '"', size - at));
            const size_t end = quote ? size_t(quote - data) : size;
            // A backslash is looked for only before the quote found. In a\"b" the first quote has
            // one before it, so the search resumes after the escaped quote and finds the closing
            // one. If the backslash is the last byte, m_escaped carries over to the next piece.
            if (const auto *slash =
                    static_cast<const char *>(std::memchr(data + at, '\\', end - at))) {
                at = size_t(slash - data) + 1;
                m_escaped = true;
                continue;
            }
            if (!quote)
                return size;
            at = end + 1;
            // At depth 0 the string is the element itself, so its closing quote ends the element;
            // otherwise it is a key or value inside one.
            if (m_elementDepth == 0) {
                m_place = Place::afterElement;
                return at;
            }
            m_place = Place::inElement;
            continue;
        }
        const char c = data[at++];
        if (c == '"')
            m_place = Place::elementString;
        else if (opens(c))
            ++m_elementDepth;
        else if (closes(c) && --m_elementDepth == 0) {
            m_place = Place::afterElement;
            return at;
        }
    }
    return size;
}

void MemberArraySplitter::startElement(char first)
{
    // An empty buffer marks the first element of a batch, which is why handOver() has to empty it.
    // The closing bracket is added only there.
    m_elements.append(m_elements.isEmpty() ? '[' : ',');
    m_scalar = false;
    m_elementDepth = 0;
    if (first == '"') {
        m_place = Place::elementString;
    } else if (opens(first)) {
        m_elementDepth = 1;
        m_place = Place::inElement;
    } else {
        m_scalar = true;
        m_place = Place::inElement;
    }
}

bool MemberArraySplitter::handOver()
{
    m_elements.append(']');
    if (m_elements.capacity() < m_elements.size() + m_padding)
        m_elements.reserve(m_elements.size() + m_padding);
    // The next batch is written into the same buffer, so views into this one must not be used
    // after the callback returns.
    const bool goOn = m_batch(m_elements);
    m_elements.resize(0); // the allocation stays for the next batch
    return goOn;
}

// False as well for a text that broke off early or never had the member. Nothing is handed over
// here: the last batch went out at the array's closing bracket.
bool MemberArraySplitter::finish() { return !m_stopped && m_found && m_place == Place::afterRoot; }

} // namespace archvane::json
