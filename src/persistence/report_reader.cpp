#include "persistence/report_reader.h"

#include "persistence/report_record.h"
#include "persistence/scan_context.h"
#include "platform/json_reader.h"
#include "platform/strings.h"

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <optional>
#include <string_view>

namespace archvane {
namespace {

Error wrongType(QStringView key, qsizetype index)
{
    return Error{
        localized("Objekt %1: „%2“ fehlt oder hat die falsche Art").arg(index).arg(key.toString())};
}

bool takeString(json::Reader &reader, json::Value value, QString &into)
{
    return reader.string(value, into) == json::Read::ok;
}

// Absent when null; false for any other type than text.
bool takeOptionalString(json::Reader &reader, json::Value value, std::optional<QString> &into)
{
    return reader.optionalString(value, into) == json::Read::ok;
}

bool takeStrings(json::Reader &reader, json::Value value, QStringList &into)
{
    into.clear();
    bool allText = true;
    const json::Read read = reader.elements(value, [&](json::Value element) {
        QString text;
        if (reader.string(element, text) == json::Read::ok)
            into.append(text);
        else
            allText = false;
        return reader.failed() ? json::Read::notJson : json::Read::ok;
    });
    return read == json::Read::ok && allText;
}

bool takeBoolean(json::Reader &reader, json::Value value, bool &into)
{
    return reader.boolean(value, into) == json::Read::ok;
}

bool takeInteger(json::Reader &reader, json::Value value, std::optional<qint64> &into)
{
    into.reset();
    bool null = false;
    if (reader.isNull(value, null) != json::Read::ok || null)
        return !reader.failed();
    qint64 number = 0;
    if (reader.integer(value, number) != json::Read::ok)
        return false;
    into = number;
    return true;
}

// The members the roll-up and the inventory need; the others are derived or not read back.
using Take = bool (*)(json::Reader &, json::Value, ReportRecord &);
struct Field {
    std::string_view key; // compared by length first: most members differ there
    Take take;
    bool required;
};
const Field kFields[] = {
    {"name",
     [](json::Reader &j, json::Value v, ReportRecord &r) { return takeString(j, v, r.name); },
     true},
    {"kind",
     [](json::Reader &j, json::Value v, ReportRecord &r) { return takeString(j, v, r.kind); },
     true},
    {"status",
     [](json::Reader &j, json::Value v, ReportRecord &r) { return takeString(j, v, r.status); },
     true},
    {"updateSource",
     [](json::Reader &j, json::Value v, ReportRecord &r) {
         return takeString(j, v, r.updateSource);
     },
     true},
    {"path",
     [](json::Reader &j, json::Value v, ReportRecord &r) { return takeString(j, v, r.path); },
     true},
    {"architectures",
     [](json::Reader &j, json::Value v, ReportRecord &r) {
         return takeStrings(j, v, r.architectures);
     },
     true},
    {"rosettaHelpers",
     [](json::Reader &j, json::Value v, ReportRecord &r) {
         return takeStrings(j, v, r.rosettaHelpers);
     },
     true},
    {"vendor",
     [](json::Reader &j, json::Value v, ReportRecord &r) {
         return takeOptionalString(j, v, r.vendor);
     },
     false},
    {"teamIdentifier",
     [](json::Reader &j, json::Value v, ReportRecord &r) {
         return takeOptionalString(j, v, r.teamIdentifier);
     },
     false},
    {"owner",
     [](json::Reader &j, json::Value v, ReportRecord &r) {
         return takeOptionalString(j, v, r.owner);
     },
     false},
    {"version",
     [](json::Reader &j, json::Value v, ReportRecord &r) {
         return takeOptionalString(j, v, r.version);
     },
     false},
    {"buildNumber",
     [](json::Reader &j, json::Value v, ReportRecord &r) {
         return takeOptionalString(j, v, r.buildNumber);
     },
     false},
    {"bundleIdentifier",
     [](json::Reader &j, json::Value v, ReportRecord &r) {
         return takeOptionalString(j, v, r.bundleIdentifier);
     },
     false},
    {"category",
     [](json::Reader &j, json::Value v, ReportRecord &r) {
         return takeOptionalString(j, v, r.category);
     },
     false},
    {"sizeBytes",
     [](json::Reader &j, json::Value v, ReportRecord &r) { return takeInteger(j, v, r.sizeBytes); },
     false},
    // Absent from the reports written before they were.
    {"kernelCode",
     [](json::Reader &j, json::Value v, ReportRecord &r) {
         return takeBoolean(j, v, r.kernelCode);
     },
     false},
    {"leftoverVersions",
     [](json::Reader &j, json::Value v, ReportRecord &r) {
         return takeStrings(j, v, r.leftoverVersions);
     },
     false},
};
constexpr size_t kFieldCount = std::size(kFields);

QString fieldName(const Field &field)
{
    return QString::fromLatin1(field.key.data(), static_cast<qsizetype>(field.key.size()));
}

// One pass over the members; a repeated key counts with its last value. The first member
// of the wrong type is the fault; the members after it are only checked as JSON.
Result<ScanItem> readItem(json::Reader &reader, json::Value value, qsizetype index)
{
    ReportRecord record;
    std::array<bool, kFieldCount> seen{};
    std::optional<Error> fault;
    const json::Read read = reader.members(value, [&](std::string_view key, json::Value member) {
        if (fault)
            return reader.skip(member);
        for (size_t i = 0; i < kFieldCount; ++i) {
            if (key != kFields[i].key)
                continue;
            if (!kFields[i].take(reader, member, record))
                fault = wrongType(fieldName(kFields[i]), index);
            seen[i] = true;
            return reader.failed() ? json::Read::notJson : json::Read::ok;
        }
        return reader.skip(member);
    });
    if (read == json::Read::notJson)
        return reader.notJsonError();
    if (read == json::Read::wrongType)
        return Error{localized("Objekt %1 ist kein JSON-Objekt").arg(index)};
    if (fault)
        return *fault;
    for (size_t i = 0; i < kFieldCount; ++i) {
        if (kFields[i].required && !seen[i])
            return wrongType(fieldName(kFields[i]), index);
    }
    auto item = itemFromRecord(record);
    if (!item)
        return Error{localized("Objekt %1: %2").arg(index).arg(item.error().message)};
    return item;
}

// The items of a report; nothing when the member is no array.
std::optional<Result<QList<ScanItem>>> readItems(json::Reader &reader, json::Value value)
{
    QList<ScanItem> items;
    std::optional<Error> fault;
    const json::Read read = reader.elements(value, [&](json::Value element) {
        if (fault)
            return reader.skip(element);
        auto item = readItem(reader, element, items.size());
        if (reader.failed())
            return json::Read::notJson;
        if (item)
            items.append(std::move(item).value());
        else
            fault = item.error();
        return json::Read::ok;
    });
    if (read == json::Read::wrongType)
        return std::nullopt;
    if (fault)
        return Result<QList<ScanItem>>(*fault);
    return Result<QList<ScanItem>>(std::move(items));
}

// The machine object: each name a string or null; "name" is derived and not read back.
bool takeMachine(json::Reader &reader, json::Value value, MachineIdentity &into)
{
    struct Member {
        std::string_view key;
        std::optional<QString> MachineIdentity::*field;
    };
    static constexpr std::array<Member, 7> kMembers{{
        {"computerName", &MachineIdentity::computerName},
        {"givenName", &MachineIdentity::givenName},
        {"hardwareUUID", &MachineIdentity::hardwareUUID},
        {"hostName", &MachineIdentity::hostName},
        {"localHostName", &MachineIdentity::localHostName},
        {"machineId", &MachineIdentity::machineId},
        {"serialNumber", &MachineIdentity::serialNumber},
    }};
    bool good = true;
    const json::Read read = reader.members(value, [&](std::string_view key, json::Value member) {
        const auto known = std::find_if(kMembers.begin(), kMembers.end(),
                                        [&](const Member &m) { return m.key == key; });
        if (known == kMembers.end())
            return reader.skip(member);
        if (!takeOptionalString(reader, member, into.*(known->field)))
            good = false;
        return reader.failed() ? json::Read::notJson : json::Read::ok;
    });
    return read == json::Read::ok && good;
}

} // namespace

// Streamed like the scan cache. The tool's name comes last in a report, so the items are
// read first; after the first item that does not decode, the rest is only checked as
// JSON, and a document that is no report of this tool says so whatever its items held.
Result<JsonReport> readJsonReport(const QByteArray &document)
{
    const Error notAReport{localized("kein Archvane-Bericht")};
    return json::readDocument<JsonReport>(
        document, notAReport,
        [&notAReport](json::Reader &reader, json::Value root) -> Result<JsonReport> {
            bool fromThisTool = false;
            bool wellFormed = true;
            JsonReport report;
            std::optional<Result<QList<ScanItem>>> items;
            const json::Read read =
                reader.members(root, [&](std::string_view key, json::Value member) {
                    if (key == "tool") {
                        QString tool;
                        fromThisTool =
                            reader.string(member, tool) == json::Read::ok && tool == u"Archvane";
                    } else if (key == "items") {
                        items = readItems(reader, member);
                    } else if (key == "schemaVersion") {
                        qint64 version = 0;
                        wellFormed = reader.integer(member, version) == json::Read::ok &&
                                     version >= 1 && wellFormed;
                        report.schemaVersion = int(std::min<qint64>(version, INT_MAX));
                    } else if (key == "machine") {
                        wellFormed =
                            takeMachine(reader, member, report.machine.emplace()) && wellFormed;
                    } else {
                        return reader.skip(member);
                    }
                    return reader.failed() ? json::Read::notJson : json::Read::ok;
                });
            if (read == json::Read::notJson)
                return reader.notJsonError();
            if (read != json::Read::ok || !fromThisTool || !items || !wellFormed)
                return notAReport;
            if (report.schemaVersion > kReportSchemaVersion)
                return Error{localized("Schemaversion %1, bekannt bis %2")
                                 .arg(report.schemaVersion)
                                 .arg(kReportSchemaVersion)};
            if (!*items)
                return items->error();
            report.items = std::move(**items);
            return report;
        });
}

} // namespace archvane
