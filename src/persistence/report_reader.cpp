#include "persistence/report_reader.h"

#include "persistence/report_record.h"
#include "platform/json.h"

namespace archvane {
namespace {

Error wrongType(QStringView key, qsizetype index)
{
    return Error{QStringLiteral("item %1: \"%2\" is missing or of the wrong type")
                     .arg(index)
                     .arg(key.toString())};
}

bool readString(const json::Object &object, QStringView key, QString &into)
{
    const json::Value &value = object.value(key);
    if (!value.isString())
        return false;
    into = value.toString();
    return true;
}

// Absent when missing or null; false for any other type.
bool readOptionalString(const json::Object &object, QStringView key, std::optional<QString> &into)
{
    const json::Value &value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    into = value.toString();
    return true;
}

bool readStrings(const json::Object &object, QStringView key, QStringList &into)
{
    const json::Value &value = object.value(key);
    if (!value.isArray())
        return false;
    for (const json::Value &element : value.toArray()) {
        if (!element.isString())
            return false;
        into.append(element.toString());
    }
    return true;
}

Result<ScanItem> readItem(const json::Value &value, qsizetype index)
{
    if (!value.isObject())
        return Error{QStringLiteral("item %1 is no object").arg(index)};
    const json::Object &object = value.toObject();
    ReportRecord record;
    const std::pair<const char16_t *, QString *> strings[] = {
        {u"name", &record.name},     {u"kind", &record.kind},
        {u"status", &record.status}, {u"updateSource", &record.updateSource},
        {u"path", &record.path},
    };
    for (const auto &[key, into] : strings) {
        if (!readString(object, key, *into))
            return wrongType(key, index);
    }
    const std::pair<const char16_t *, std::optional<QString> *> optionals[] = {
        {u"vendor", &record.vendor},
        {u"teamIdentifier", &record.teamIdentifier},
        {u"version", &record.version},
        {u"buildNumber", &record.buildNumber},
        {u"bundleIdentifier", &record.bundleIdentifier},
        {u"category", &record.category},
    };
    for (const auto &[key, into] : optionals) {
        if (!readOptionalString(object, key, *into))
            return wrongType(key, index);
    }
    if (!readStrings(object, u"architectures", record.architectures))
        return wrongType(u"architectures", index);
    if (!readStrings(object, u"rosettaHelpers", record.rosettaHelpers))
        return wrongType(u"rosettaHelpers", index);
    const json::Value &size = object.value(u"sizeBytes");
    if (!size.isUndefined() && !size.isNull()) {
        if (!size.toInteger())
            return wrongType(u"sizeBytes", index);
        record.sizeBytes = size.toInteger();
    }
    auto item = itemFromRecord(record);
    if (!item)
        return Error{QStringLiteral("item %1: %2").arg(index).arg(item.error().message)};
    return item;
}

} // namespace

Result<QList<ScanItem>> readJsonReport(const QByteArray &document)
{
    const auto parsed = json::parse(document);
    if (!parsed)
        return parsed.error();
    if (!parsed->isObject() || parsed->toObject().value(u"tool").toString() != u"Archvane" ||
        !parsed->toObject().value(u"items").isArray())
        return Error{QStringLiteral("not an Archvane report")};
    const json::Array &elements = parsed->toObject().value(u"items").toArray();
    QList<ScanItem> items;
    items.reserve(static_cast<qsizetype>(elements.size()));
    for (const json::Value &element : elements) {
        auto item = readItem(element, items.size());
        if (!item)
            return item.error();
        items.append(std::move(*item));
    }
    return items;
}

} // namespace archvane
