// Arbitrary text as a property list in the old text form, read as UTF-8 and as UTF-16 code
// units. Whatever parses is a dictionary of the reader's four kinds of value, nested no
// deeper than property lists may be.
#include "fuzz_file.h"
#include "platform/property_list_guards.h"
#include "platform/text_property_list.h"

#include <QVariantList>

namespace {

bool wellFormed(const QVariant &value, int depth)
{
    if (depth > archvane::kMaxPropertyListDepth)
        return false;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::QVariantList:
        for (const QVariant &element : value.toList()) {
            if (!wellFormed(element, depth + 1))
                return false;
        }
        return true;
    case QMetaType::QVariantMap:
        for (const QVariant &entry : value.toMap()) {
            if (!wellFormed(entry, depth + 1))
                return false;
        }
        return true;
    default:
        return false;
    }
}

void check(const std::optional<QVariantMap> &parsed)
{
    if (parsed)
        archvane::fuzz::require(wellFormed(QVariant(*parsed), 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace archvane;
    const auto *bytes = reinterpret_cast<const char *>(data);
    check(parseTextPropertyList(QString::fromUtf8(bytes, static_cast<qsizetype>(size))));
    check(parseTextPropertyList(
        QStringView(reinterpret_cast<const char16_t *>(data), static_cast<qsizetype>(size / 2))));
    return 0;
}
