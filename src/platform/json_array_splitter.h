#pragma once

#include <QByteArray>

#include <functional>
#include <string_view>

namespace archvane::json {

// Splits a document whose root is an object, fed in pieces as it is read, into the elements
// of one array (the value of a member of the root) and the rest of the document, that array
// left empty: a large array can then be parsed a batch of elements at a time instead of the
// whole text at once.
//
// It finds only where things begin and end: brackets outside strings, strings with their
// escapes, the commas and white space between the elements. Whether each piece is JSON is
// for the parser of the batches and of the rest to say; with the separators checked here the
// pieces are all JSON exactly when the whole text is. A text of another shape (no object at
// the root, the member twice, a key at the root written with an escape, a value that is no
// array) or one that is plainly not JSON ends the splitting; such a text is for a parser of
// the whole document.
class MemberArraySplitter {
public:
    enum class State { splitting, otherShape };
    // Takes each batch as the text of an array of its elements, "[e1,e2,…]", with the parser's
    // padding allocated past its end; answers whether to go on.
    using Batch = std::function<bool(const QByteArray &elements)>;

    // A batch is handed over once it holds at least batchBytes bytes.
    MemberArraySplitter(std::string_view key, qsizetype batchBytes, qsizetype padding, Batch batch);

    // The next bytes of the document. otherShape, or stopped by the batch, ends the splitting.
    State feed(std::string_view bytes);
    // After the last bytes: whether the member was found and its array closed, with the last
    // batch handed over; the rest of the document is then rest().
    bool finish();
    bool stopped() const { return m_stopped; }
    const QByteArray &rest() const { return m_rest; }

private:
    enum class Place {
        beforeRoot,    // white space before the root
        outside,       // in the rest of the document, outside strings
        restString,    // in a string of the rest
        keyString,     // in a key of the root
        afterKey,      // after the member's key, before its colon
        beforeArray,   // after the member's colon
        beforeFirst,   // after the array's [
        beforeElement, // after a comma between elements
        inElement,     // in an element's brackets or scalar, outside strings
        elementString, // in a string of an element
        afterElement,  // after an element
        afterRoot,     // after the root closed
    };
    void startElement(char first);
    // Past the element's bytes from at on, to where it ends or the bytes do: the place
    // after them.
    size_t pastElementBytes(std::string_view bytes, size_t at);
    bool handOver();
    State otherShape();

    std::string_view m_key;
    qsizetype m_batchBytes;
    qsizetype m_padding;
    Batch m_batch;
    Place m_place = Place::beforeRoot;
    int m_depth = 0;          // brackets open around the position: the root's is 1
    int m_elementDepth = 0;   // brackets open in the element
    bool m_escaped = false;   // in a string, after a backslash
    bool m_scalar = false;    // the element is a number or literal, ended by what follows it
    bool m_expectKey = false; // at depth 1: the next string is a key
    bool m_keyEscaped = false;
    bool m_found = false;
    bool m_stopped = false;
    QByteArray m_keyText; // the root-level key being read
    QByteArray m_rest;
    QByteArray m_elements; // the batch being filled
};

} // namespace archvane::json
