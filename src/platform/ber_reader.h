#pragma once

#include <QByteArrayView>

#include <optional>

namespace archvane {

// One element of BER (or DER) data: identifier octet, its contents, and the whole
// encoding. Contents of an indefinite-length element exclude its end-of-contents octets.
struct BerElement {
    quint8 tag = 0; // the identifier octet (class, constructed bit and number below 31)
    QByteArrayView contents;
    QByteArrayView encoding;
};

// Reads the elements of one level in order, every length checked against the data.
// Indefinite lengths (constructed elements ending in 00 00) are followed to their end.
class BerReader {
public:
    explicit BerReader(QByteArrayView data) : m_data(data) {}

    bool atEnd() const { return m_offset >= m_data.size(); }
    // The next element; nothing at the end or when the data is malformed (reading stops).
    std::optional<BerElement> next();
    // The next element when it carries this tag; otherwise nothing and nothing is consumed.
    std::optional<BerElement> nextIf(quint8 tag);

private:
    QByteArrayView m_data;
    qsizetype m_offset = 0;
};

namespace ber {
inline constexpr quint8 kInteger = 0x02;
inline constexpr quint8 kOctetString = 0x04;
inline constexpr quint8 kObjectIdentifier = 0x06;
inline constexpr quint8 kSequence = 0x30;
inline constexpr quint8 kSet = 0x31;
// Context-specific tag n, constructed or primitive.
constexpr quint8 contextConstructed(int n) { return static_cast<quint8>(0xA0 | n); }
constexpr quint8 contextPrimitive(int n) { return static_cast<quint8>(0x80 | n); }
} // namespace ber

} // namespace archvane
