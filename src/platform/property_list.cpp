/*
 * Turns the bytes of a property list into Qt values. parsePropertyList() picks the form by the
 * first bytes: binary and XML lists pass a guard and go to libplist, the rest goes to the text
 * parser. The library's node tree is then copied by convert() and convertDictionary(), which call
 * each other down the levels, and one node that cannot be converted makes the whole list nothing.
 * The tree is freed once through its root, while strings, data and iterators handed out by the
 * library are freed one by one.
 */
#include "platform/property_list.h"

#include "platform/file_system.h"
#include "platform/property_list_guards.h"
#include "platform/text_property_list.h"

#include <QDateTime>
#include <QStringDecoder>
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

// plist_t is a void pointer, so the owner is a unique_ptr of void. Freeing a node frees its
// children, so only the root may have an owner.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Takes ownership of text, which must come from malloc; null gives a null QString.
QString takeString(char *text)
{
    const QString result = QString::fromUtf8(text);
    std::free(text);
    return result;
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
        // A null value marks the end of the dictionary.
        if (!value) {
            std::free(key);
            break;
        }
        if (!key) {
            std::free(iter);
            return std::nullopt;
        }
        // The key is freed before the value is converted, so the failure path below has only the
        // iterator left to release.
        const QString name = takeString(key);
        auto converted = convert(value, depth + 1);
        if (!converted) {
            std::free(iter);
            return std::nullopt;
        }
        // Should a key come twice, the later value replaces the earlier one.
        map.insert(name, *converted);
    }
    std::free(iter);
    return map;
}

std::optional<QVariant> convert(plist_t node, int depth)
{
    // The root dictionary is depth 0 and its values depth 1, so a node at exactly
    // kMaxPropertyListDepth is still accepted.
    if (depth > kMaxPropertyListDepth)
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
        // The 64 bits are kept as they are, so a value with all bits set becomes -1.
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
        // An empty string passes whatever its pointer is, because the length is tested first.
        if (length > 0 && (!value || std::memchr(value, 0, length)))
            return std::nullopt;
        return QVariant(QString::fromUtf8(value, static_cast<qsizetype>(length)));
    }
    case PLIST_DATA: {
        char *value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        // QByteArray makes its own copy, so the library's buffer can be freed right after.
        QByteArray bytes(value, static_cast<qsizetype>(length));
        std::free(value);
        return QVariant(bytes);
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        // The qint64 offset makes the sum and product 64 bits wide. 1 second and 500000 micros
        // give 978307201 * 1000 + 500 = 978307201500 ms; negative seconds give dates before 2001.
        const qint64 ms = (kReferenceDateOffset + seconds) * 1000 + micros / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        // A UID becomes a plain qint64, which the caller cannot tell from an integer.
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            // The item still belongs to the array and must not be freed here.
            auto converted = convert(plist_array_get_item(node, i), depth + 1);
            if (!converted)
                return std::nullopt;
            list.append(*converted);
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        // Passes its own depth on unchanged: this call has already counted the dictionary, and
        // convertDictionary() adds one for the values.
        auto map = convertDictionary(node, depth);
        if (!map)
            return std::nullopt;
        return QVariant(*map);
    }
    default:
        return std::nullopt;
    }
}

// An XML or binary list, through the library.
std::optional<QVariantMap> parseWithLibrary(const QByteArray &bytes)
{
    // The library takes a 32-bit length, to which the cast below would cut a larger size.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    // From here every return frees the tree; the map returned holds copies and outlives it.
    PlistPtr owner(root);
    if (plist_get_node_type(root) != PLIST_DICT)
        return std::nullopt;
    return convertDictionary(root, 0);
}

std::optional<QVariantMap> parseXml(const QByteArray &xml)
{
    // The depth check in convert() comes only after the library has built its tree, so nesting has
    // to be limited on the bytes first.
    return xmlListIsSafeToParse(xml) ? parseWithLibrary(xml) : std::nullopt;
}

// Nothing when the bytes are not valid text in the encoding.
std::optional<QString> decodedText(QByteArrayView bytes, QStringDecoder::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy, and the conversion runs when it becomes a QString, so hasError()
    // means something only after this line. Stateless makes a UTF-8 sequence cut off at the end an
    // error.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QVariantMap> parsePropertyList(const QByteArray &bytes)
{
    if (bytes.startsWith("bplist"))
        return binaryListIsSafeToParse(bytes) ? parseWithLibrary(bytes) : std::nullopt;
    // Text forms: UTF-16 after its byte-order mark (either order), else UTF-8 (a mark dropped).
    std::optional<QStringDecoder::Encoding> utf16;
    if (bytes.startsWith("\xFF\xFE"))
        utf16 = QStringDecoder::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        utf16 = QStringDecoder::Utf16BE;
    // A view into bytes without the mark: two bytes for UTF-16, three for UTF-8.
    const QByteArrayView body =
        QByteArrayView(bytes).sliced(utf16                              ? 2
                                     : bytes.startsWith("\xEF\xBB\xBF") ? 3
                                                                        : 0);
    // A UTF-8 XML list goes to the library as it is, valid text or not, as it always has.
    if (!utf16 && body.trimmed().startsWith('<'))
        return parseXml(body.toByteArray());
    const auto text = decodedText(body, utf16.value_or(QStringDecoder::Utf8));
    if (!text)
        return std::nullopt;
    // In UTF-16 the opening bracket can be recognised only after decoding, so this test comes
    // later than the one for UTF-8.
    if (utf16 && QStringView(*text).trimmed().startsWith(u'<'))
        return parseXml(text->toUtf8()); // the library reads XML in UTF-8 only
    return parseTextPropertyList(*text);
}

std::optional<QVariantMap> readPropertyListFile(const QString &path)
{
    const auto bytes = fs::readAll(path, kMaxPropertyListFileSize);
    // An unreadable file and a malformed list give the same answer, so callers cannot tell them
    // apart.
    if (!bytes)
        return std::nullopt;
    return parsePropertyList(*bytes);
}

} // namespace archvane
