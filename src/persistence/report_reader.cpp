#include "persistence/report_reader.h"

#include "persistence/report_record.h"
#include "platform/json.h"
#include "platform/strings.h"

#include <array>
#include <iterator>
#include <string_view>

namespace archvane {
namespace {

Error wrongType(QStringView key, qsizetype index)
{
    return Error{
        localized("Objekt %1: „%2“ fehlt oder hat die falsche Art").arg(index).arg(key.toString())};
}

bool takeString(const json::Value &value, QString &into)
{
    if (!value.isString())
        return false;
    into = value.toString();
    return true;
}

// Absent when null; false for any other type than text.
bool takeOptionalString(const json::Value &value, std::optional<QString> &into)
{
    into.reset();
    return value.isNull() || takeString(value, into.emplace());
}

bool takeStrings(const json::Value &value, QStringList &into)
{
    if (!value.isArray())
        return false;
    into.clear();
    for (const json::Value &element : value.toArray()) {
        if (!element.isString())
            return false;
        into.append(element.toString());
    }
    return true;
}

// The members the roll-up and the inventory need; the others are derived or not read back.
struct Field {
    std::string_view key; // compared by length first: most members differ there
    bool (*take)(const json::Value &, ReportRecord &);
    bool required;
};
const Field kFields[] = {
    {"name", [](const json::Value &v, ReportRecord &r) { return takeString(v, r.name); }, true},
    {"kind", [](const json::Value &v, ReportRecord &r) { return takeString(v, r.kind); }, true},
    {"status", [](const json::Value &v, ReportRecord &r) { return takeString(v, r.status); }, true},
    {"updateSource",
     [](const json::Value &v, ReportRecord &r) { return takeString(v, r.updateSource); }, true},
    {"path", [](const json::Value &v, ReportRecord &r) { return takeString(v, r.path); }, true},
    {"architectures",
     [](const json::Value &v, ReportRecord &r) { return takeStrings(v, r.architectures); }, true},
    {"rosettaHelpers",
     [](const json::Value &v, ReportRecord &r) { return takeStrings(v, r.rosettaHelpers); }, true},
    {"vendor",
     [](const json::Value &v, ReportRecord &r) { return takeOptionalString(v, r.vendor); }, false},
    {"teamIdentifier",
     [](const json::Value &v, ReportRecord &r) { return takeOptionalString(v, r.teamIdentifier); },
     false},
    {"version",
     [](const json::Value &v, ReportRecord &r) { return takeOptionalString(v, r.version); }, false},
    {"buildNumber",
     [](const json::Value &v, ReportRecord &r) { return takeOptionalString(v, r.buildNumber); },
     false},
    {"bundleIdentifier",
     [](const json::Value &v, ReportRecord &r) {
         return takeOptionalString(v, r.bundleIdentifier);
     },
     false},
    {"category",
     [](const json::Value &v, ReportRecord &r) { return takeOptionalString(v, r.category); },
     false},
    {"sizeBytes",
     [](const json::Value &v, ReportRecord &r) {
         r.sizeBytes = v.toInteger();
         return v.isNull() || r.sizeBytes.has_value();
     },
     false},
};
constexpr size_t kFieldCount = std::size(kFields);

// One pass over the members; a repeated key counts with its last value.
Result<ScanItem> readItem(const json::Value &value, qsizetype index)
{
    if (!value.isObject())
        return Error{localized("Objekt %1 ist kein JSON-Objekt").arg(index)};
    ReportRecord record;
    std::array<bool, kFieldCount> seen{};
    for (const auto &[key, member] : value.toObject().members()) {
        for (size_t i = 0; i < kFieldCount; ++i) {
            if (key != kFields[i].key)
                continue;
            if (!kFields[i].take(member, record))
                return wrongType(QString::fromLatin1(kFields[i].key.data(), kFields[i].key.size()),
                                 index);
            seen[i] = true;
            break;
        }
    }
    for (size_t i = 0; i < kFieldCount; ++i) {
        if (kFields[i].required && !seen[i])
            return wrongType(QString::fromLatin1(kFields[i].key.data(), kFields[i].key.size()),
                             index);
    }
    auto item = itemFromRecord(record);
    if (!item)
        return Error{localized("Objekt %1: %2").arg(index).arg(item.error().message)};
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
        return Error{localized("kein Archvane-Bericht")};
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
