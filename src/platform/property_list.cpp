#include "platform/property_list.h"

#include "platform/file_system.h"

#include <QDateTime>
#include <QVariantList>

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace archvane {
namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kReferenceDateOffset = 978307200;
constexpr int kMaxDepth = 128;

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

QString takeString(char *text)
{
    const QString result = QString::fromUtf8(text);
    std::free(text);
    return result;
}

// Big-endian unsigned number of size bytes at offset; nothing when it is not inside bytes.
std::optional<quint64> bigEndian(const QByteArray &bytes, quint64 offset, quint64 size)
{
    if (size == 0 || size > 8 || offset > quint64(bytes.size()) ||
        size > quint64(bytes.size()) - offset)
        return std::nullopt;
    quint64 value = 0;
    for (quint64 i = 0; i < size; ++i)
        value = value << 8 | static_cast<uchar>(bytes[static_cast<qsizetype>(offset + i)]);
    return value;
}

// True when an ASCII or UTF-16 text object of a binary list holds a NUL character. The
// library aborts the process when such a text is a dictionary key, so these lists are
// refused before it converts them. Structure errors are left to the library.
bool binaryListHasNulText(const QByteArray &bytes)
{
    if (!bytes.startsWith("bplist") || bytes.size() < 40)
        return false;
    const quint64 trailer = quint64(bytes.size()) - 32;
    const quint64 offsetSize = static_cast<uchar>(bytes[static_cast<qsizetype>(trailer + 6)]);
    const auto count = bigEndian(bytes, trailer + 8, 8);
    const auto table = bigEndian(bytes, trailer + 24, 8);
    if (!count || !table || offsetSize == 0 || offsetSize > 8 || *count > trailer)
        return false;
    for (quint64 i = 0; i < *count; ++i) {
        const auto offset = bigEndian(bytes, *table + i * offsetSize, offsetSize);
        const auto marker = offset ? bigEndian(bytes, *offset, 1) : std::nullopt;
        if (!marker || (*marker >> 4 != 0x5 && *marker >> 4 != 0x6))
            continue;
        quint64 length = *marker & 0xF;
        quint64 start = *offset + 1;
        if (length == 0xF) { // the length follows as an integer object
            const auto lengthMarker = bigEndian(bytes, start, 1);
            if (!lengthMarker || *lengthMarker >> 4 != 0x1 || (*lengthMarker & 0xF) > 3)
                continue;
            const quint64 size = quint64(1) << (*lengthMarker & 0xF);
            const auto value = bigEndian(bytes, start + 1, size);
            if (!value)
                continue;
            length = *value;
            start += 1 + size;
        }
        const quint64 unit = *marker >> 4 == 0x6 ? 2 : 1;
        if (start > quint64(bytes.size()) || length > (quint64(bytes.size()) - start) / unit)
            continue;
        for (quint64 c = 0; c < length; ++c) {
            const qsizetype at = static_cast<qsizetype>(start + c * unit);
            if (bytes[at] == 0 && (unit == 1 || bytes[at + 1] == 0))
                return true;
        }
    }
    return false;
}

std::optional<QVariant> convert(plist_t node, int depth);

std::optional<QVariantMap> convertDictionary(plist_t node, int depth)
{
    QVariantMap map;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    if (!iter)
        return map;
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        if (!value) {
            std::free(key);
            break;
        }
        if (!key) {
            std::free(iter);
            return std::nullopt;
        }
        const QString name = takeString(key);
        auto converted = convert(value, depth + 1);
        if (!converted) {
            std::free(iter);
            return std::nullopt;
        }
        map.insert(name, *converted);
    }
    std::free(iter);
    return map;
}

std::optional<QVariant> convert(plist_t node, int depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        // By pointer and length: the copying accessor aborts the process on a string that
        // holds a NUL byte. Such a string is no text (XML has no NUL, and the library does
        // not keep what follows it), so the list counts as malformed.
        uint64_t length = 0;
        const char *value = plist_get_string_ptr(node, &length);
        if (length > 0 && (!value || std::memchr(value, 0, length)))
            return std::nullopt;
        return QVariant(QString::fromUtf8(value, static_cast<qsizetype>(length)));
    }
    case PLIST_DATA: {
        char *value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        QByteArray bytes(value, static_cast<qsizetype>(length));
        std::free(value);
        return QVariant(bytes);
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        const qint64 ms = (kReferenceDateOffset + seconds) * 1000 + micros / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            auto converted = convert(plist_array_get_item(node, i), depth + 1);
            if (!converted)
                return std::nullopt;
            list.append(*converted);
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        auto map = convertDictionary(node, depth);
        if (!map)
            return std::nullopt;
        return QVariant(*map);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QVariantMap> parsePropertyList(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max() ||
        binaryListHasNulText(bytes))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    PlistPtr owner(root);
    if (plist_get_node_type(root) != PLIST_DICT)
        return std::nullopt;
    return convertDictionary(root, 0);
}

std::optional<QVariantMap> readPropertyListFile(const QString &path)
{
    const auto bytes = fs::readAll(path);
    if (!bytes)
        return std::nullopt;
    return parsePropertyList(*bytes);
}

} // namespace archvane
