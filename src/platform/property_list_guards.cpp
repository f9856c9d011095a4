#include "platform/property_list_guards.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace archvane {
namespace {

// Big-endian unsigned number of size bytes at offset; nothing when it is not inside bytes.
std::optional<quint64> bigEndian(QByteArrayView bytes, quint64 offset, quint64 size)
{
    if (size == 0 || size > 8 || offset > quint64(bytes.size()) ||
        size > quint64(bytes.size()) - offset)
        return std::nullopt;
    quint64 value = 0;
    for (quint64 i = 0; i < size; ++i)
        value = value << 8 | static_cast<uchar>(bytes[static_cast<qsizetype>(offset + i)]);
    return value;
}

// The objects of a binary list, as its trailer describes them.
class BinaryList {
public:
    static std::optional<BinaryList> read(QByteArrayView bytes)
    {
        if (!bytes.startsWith("bplist") || bytes.size() < 40)
            return std::nullopt;
        const quint64 trailer = quint64(bytes.size()) - 32;
        BinaryList list(bytes);
        list.m_offsetSize = static_cast<uchar>(bytes[static_cast<qsizetype>(trailer + 6)]);
        list.m_refSize = static_cast<uchar>(bytes[static_cast<qsizetype>(trailer + 7)]);
        const auto count = bigEndian(bytes, trailer + 8, 8);
        const auto top = bigEndian(bytes, trailer + 16, 8);
        const auto table = bigEndian(bytes, trailer + 24, 8);
        // Every object has an entry in the table, which lies before the trailer.
        if (!count || !top || !table || list.m_offsetSize == 0 || list.m_offsetSize > 8 ||
            list.m_refSize == 0 || list.m_refSize > 8 || *table > trailer ||
            *count > (trailer - *table) / list.m_offsetSize)
            return std::nullopt;
        list.m_count = *count;
        list.m_top = *top;
        list.m_table = *table;
        return list;
    }

    quint64 count() const { return m_count; }
    quint64 top() const { return m_top; }

    // The object's marker byte and where its contents start, with its count nibble (or the
    // integer that follows an 0xF nibble) resolved.
    struct Object {
        quint8 type = 0; // high nibble of the marker
        quint64 length = 0;
        quint64 start = 0;
    };
    std::optional<Object> object(quint64 index) const
    {
        if (index >= m_count)
            return std::nullopt;
        const auto offset = bigEndian(m_bytes, m_table + index * m_offsetSize, m_offsetSize);
        const auto marker = offset ? bigEndian(m_bytes, *offset, 1) : std::nullopt;
        if (!marker)
            return std::nullopt;
        Object object{static_cast<quint8>(*marker >> 4), *marker & 0xF, *offset + 1};
        if (object.length == 0xF && object.type >= 0x4) { // the length follows as an integer
            const auto lengthMarker = bigEndian(m_bytes, object.start, 1);
            if (!lengthMarker || *lengthMarker >> 4 != 0x1 || (*lengthMarker & 0xF) > 3)
                return std::nullopt;
            const quint64 size = quint64(1) << (*lengthMarker & 0xF);
            const auto value = bigEndian(m_bytes, object.start + 1, size);
            if (!value)
                return std::nullopt;
            object.length = *value;
            object.start += 1 + size;
        }
        return object;
    }

    // The objects an array, set or dictionary refers to (a dictionary's keys, then its
    // values); nothing for other objects or references outside the file.
    std::optional<std::vector<quint64>> references(const Object &object) const
    {
        const quint64 perEntry = object.type == 0xD ? 2 : 1;
        if (object.type != 0xA && object.type != 0xC && object.type != 0xD)
            return std::nullopt;
        const quint64 available =
            (quint64(m_bytes.size()) - qMin(object.start, quint64(m_bytes.size()))) / m_refSize;
        if (object.length > available / perEntry)
            return std::nullopt;
        std::vector<quint64> refs;
        refs.reserve(object.length * perEntry);
        for (quint64 i = 0; i < object.length * perEntry; ++i)
            refs.push_back(*bigEndian(m_bytes, object.start + i * m_refSize, m_refSize));
        return refs;
    }

    bool textHoldsNul(const Object &object) const
    {
        if (object.type != 0x5 && object.type != 0x6)
            return false;
        const quint64 unit = object.type == 0x6 ? 2 : 1;
        if (object.start > quint64(m_bytes.size()) ||
            object.length > (quint64(m_bytes.size()) - object.start) / unit)
            return false;
        for (quint64 c = 0; c < object.length; ++c) {
            const qsizetype at = static_cast<qsizetype>(object.start + c * unit);
            if (m_bytes[at] == 0 && (unit == 1 || m_bytes[at + 1] == 0))
                return true;
        }
        return false;
    }

private:
    explicit BinaryList(QByteArrayView bytes) : m_bytes(bytes) {}

    QByteArrayView m_bytes;
    quint64 m_offsetSize = 0;
    quint64 m_refSize = 0;
    quint64 m_count = 0;
    quint64 m_top = 0;
    quint64 m_table = 0;
};

// Walks the tree the library would build, each object once: how many nodes it expands to,
// how deep it nests below each object and whether a text in it holds NUL. Objects the tree
// does not reach are never looked at, as the library never reads them: a list of a million
// objects costs only what its top object leads to.
class TreeMeasure {
public:
    explicit TreeMeasure(const BinaryList &list) : m_list(list), m_state(list.count()) {}

    // False when the tree from index nests deeper than allowed (a loop does so at once),
    // grows past the node limit or holds a text with NUL.
    bool fits(quint64 index)
    {
        return measure(index, 0) && m_state[index].nodes <= kMaxPropertyListNodes;
    }

private:
    // Small: a list can hold millions of objects.
    struct State {
        enum Phase : quint8 { unseen, open, done } phase = unseen;
        quint8 height = 0; // levels from this object down, itself included
        quint32 nodes = 0; // saturates just past the limit
    };

    bool measure(quint64 index, int depth)
    {
        if (depth > kMaxPropertyListDepth)
            return false;
        if (index >= m_state.size())
            return true; // a broken reference: the library refuses the list
        State &state = m_state[index];
        if (state.phase == State::open)
            return false; // a loop
        if (state.phase == State::done)
            return depth + state.height - 1 <= kMaxPropertyListDepth;
        state.phase = State::open;
        quint64 nodes = 1;
        int height = 1;
        const auto object = m_list.object(index);
        if (object && m_list.textHoldsNul(*object))
            return false;
        const auto refs = object ? m_list.references(*object) : std::nullopt;
        for (const quint64 child : refs.value_or(std::vector<quint64>())) {
            if (!measure(child, depth + 1))
                return false;
            if (child < m_state.size()) {
                nodes = qMin(nodes + m_state[child].nodes, kMaxPropertyListNodes + 1);
                height = qMax(height, m_state[child].height + 1);
            }
        }
        m_state[index] = {State::done, static_cast<quint8>(height), static_cast<quint32>(nodes)};
        return true;
    }

    const BinaryList &m_list;
    std::vector<State> m_state;
};

} // namespace

bool binaryListIsSafeToParse(QByteArrayView bytes)
{
    const auto list = BinaryList::read(bytes);
    if (!list)
        return true; // not a list the library can read either
    return list->top() >= list->count() || TreeMeasure(*list).fits(list->top());
}

bool xmlListIsSafeToParse(QByteArrayView bytes)
{
    // Element nesting: the plist element, containers and the innermost value element.
    constexpr int kMaxElementDepth = kMaxPropertyListDepth + 2;
    int depth = 0;
    qsizetype at = 0;
    const auto skipPast = [&](QByteArrayView end) {
        const qsizetype found = bytes.indexOf(end, at);
        at = found < 0 ? bytes.size() : found + end.size();
    };
    while ((at = bytes.indexOf('<', at)) >= 0) {
        const QByteArrayView rest = bytes.sliced(at);
        if (rest.startsWith("<!--")) {
            skipPast("-->");
        } else if (rest.startsWith("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.startsWith("<?") || rest.startsWith("<!")) {
            skipPast(">");
        } else if (rest.startsWith("</")) {
            --depth;
            skipPast(">");
        } else {
            skipPast(">");
            const bool empty = at >= 2 && bytes[at - 2] == '/' && bytes[at - 1] == '>';
            if (!empty && ++depth > kMaxElementDepth)
                return false;
        }
    }
    return true;
}

} // namespace archvane
