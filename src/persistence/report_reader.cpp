#include "persistence/report_reader.h"

#include "persistence/inventory.h"
#include "persistence/report_record.h"
#include "persistence/scan_context.h"
#include "platform/json_stream.h"
#include "platform/strings.h"

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <optional>
#include <string_view>

namespace archvane {
namespace {

// Used for a missing required member and for one of the wrong type alike. The index counts from
// zero, so the first item of a report is "Objekt 0".
Error wrongType(QStringView key, qsizetype index)
{
    return Error{
        localized("Objekt %1: „%2“ fehlt oder hat die falsche Art").arg(index).arg(key.toString())};
}

using Share = json::Stream::Share;

bool takeString(json::Stream &reader, QString &into, Share share = Share::no)
{
    return reader.string(into, share) == json::Read::ok;
}

// Absent when null; false for any other type than text.
bool takeOptionalString(json::Stream &reader, std::optional<QString> &into, Share share = Share::no)
{
    return reader.optionalString(into, share) == json::Read::ok;
}

bool takeStrings(json::Stream &reader, QStringList &into, Share share = Share::no)
{
    into.clear();
    bool allText = true;
    const json::Read read = reader.elements([&] {
        QString text;
        if (reader.string(text, share) == json::Read::ok)
            into.append(text);
        else
            allText = false;
        return reader.failed() ? json::Read::notJson : json::Read::ok;
    });
    return read == json::Read::ok && allText;
}

bool takeBoolean(json::Stream &reader, bool &into)
{
    return reader.boolean(into) == json::Read::ok;
}

bool takeInteger(json::Stream &reader, std::optional<qint64> &into)
{
    into.reset();
    bool null = false;
    if (reader.isNull(null) != json::Read::ok || null)
        return !reader.failed();
    qint64 number = 0;
    if (reader.integer(number) != json::Read::ok)
        return false;
    into = number;
    return true;
}

// A member that is not kept is still checked for its type.
bool checkString(json::Stream &reader)
{
    std::string_view text;
    return reader.utf8(text) == json::Read::ok;
}

bool checkOptionalString(json::Stream &reader)
{
    bool null = false;
    if (reader.isNull(null) != json::Read::ok)
        return false;
    return null || checkString(reader);
}

bool checkStrings(json::Stream &reader)
{
    bool allText = true;
    const json::Read read = reader.elements([&] {
        allText = checkString(reader) && allText;
        return reader.failed() ? json::Read::notJson : json::Read::ok;
    });
    return read == json::Read::ok && allText;
}

// The members the roll-up and the inventory need; the others are derived or not read back.
// A member with a check is one the roll-up does not judge an item by: with ItemFields::judged
// it is only checked. Names that many items repeat are shared.
using Take = bool (*)(json::Stream &, ReportRecord &);
using Check = bool (*)(json::Stream &);
struct Field {
    std::string_view key; // compared by length first: most members differ there
    Take take;
    bool required;
    Check check = nullptr;
};
const Field kFields[] = {
    {"name", [](json::Stream &j, ReportRecord &r) { return takeString(j, r.name); }, true},
    {"kind", [](json::Stream &j, ReportRecord &r) { return takeString(j, r.kind, Share::repeats); },
     true},
    {"status",
     [](json::Stream &j, ReportRecord &r) { return takeString(j, r.status, Share::repeats); },
     true},
    {"updateSource",
     [](json::Stream &j, ReportRecord &r) { return takeString(j, r.updateSource, Share::repeats); },
     true},
    {"path", [](json::Stream &j, ReportRecord &r) { return takeString(j, r.path); }, true,
     checkString},
    {"architectures",
     [](json::Stream &j, ReportRecord &r) {
         return takeStrings(j, r.architectures, Share::repeats);
     },
     true},
    {"rosettaHelpers",
     [](json::Stream &j, ReportRecord &r) { return takeStrings(j, r.rosettaHelpers); }, true},
    {"vendor",
     [](json::Stream &j, ReportRecord &r) {
         return takeOptionalString(j, r.vendor, Share::repeats);
     },
     false},
    {"teamIdentifier",
     [](json::Stream &j, ReportRecord &r) {
         return takeOptionalString(j, r.teamIdentifier, Share::repeats);
     },
     false, checkOptionalString},
    {"owner",
     [](json::Stream &j, ReportRecord &r) {
         return takeOptionalString(j, r.owner, Share::repeats);
     },
     false, checkOptionalString},
    {"version", [](json::Stream &j, ReportRecord &r) { return takeOptionalString(j, r.version); },
     false},
    {"buildNumber",
     [](json::Stream &j, ReportRecord &r) { return takeOptionalString(j, r.buildNumber); }, false,
     checkOptionalString},
    {"bundleIdentifier",
     [](json::Stream &j, ReportRecord &r) { return takeOptionalString(j, r.bundleIdentifier); },
     false},
    {"category",
     [](json::Stream &j, ReportRecord &r) {
         return takeOptionalString(j, r.category, Share::repeats);
     },
     false, checkOptionalString},
    {"sizeBytes", [](json::Stream &j, ReportRecord &r) { return takeInteger(j, r.sizeBytes); },
     false},
    // Absent from the reports written before they were.
    {"kernelCode", [](json::Stream &j, ReportRecord &r) { return takeBoolean(j, r.kernelCode); },
     false},
    {"leftoverVersions",
     [](json::Stream &j, ReportRecord &r) { return takeStrings(j, r.leftoverVersions); }, false,
     checkStrings},
    {"damage", [](json::Stream &j, ReportRecord &r) { return takeOptionalString(j, r.damage); },
     false, checkOptionalString},
};
constexpr size_t kFieldCount = std::size(kFields);

QString fieldName(const Field &field)
{
    // The length is passed along because a string_view promises no terminating zero.
    return QString::fromLatin1(field.key.data(), static_cast<qsizetype>(field.key.size()));
}

// One pass over the members; a repeated key counts with its last value. The first member
// of the wrong type is the fault; the members after it are only checked as JSON.
Result<ScanItem> readItem(json::Stream &reader, qsizetype index, ItemFields fields)
{
    ReportRecord record;
    std::array<bool, kFieldCount> seen{};
    std::optional<Error> fault;
    const json::Read read = reader.members([&](std::string_view key) {
        if (fault)
            return reader.skip();
        for (size_t i = 0; i < kFieldCount; ++i) {
            if (key != kFields[i].key)
                continue;
            const Field &field = kFields[i];
            const bool kept = fields == ItemFields::all || field.check == nullptr;
            if (!(kept ? field.take(reader, record) : field.check(reader)))
                fault = wrongType(fieldName(kFields[i]), index);
            seen[i] = true;
            return reader.failed() ? json::Read::notJson : json::Read::ok;
        }
        return reader.skip();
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

// The items of a report, each handed on as it is read; nothing when the member is no array,
// else the first item's fault or none.
std::optional<std::optional<Error>> readItems(json::Stream &reader, const ItemSink &take,
                                              ItemFields fields)
{
    qsizetype index = 0;
    std::optional<Error> fault;
    const json::Read read = reader.elements([&] {
        if (fault)
            return reader.skip();
        // As many as an inventory may hold: what a reader keeps of a report grows with them.
        if (index >= kInventoryMaxItems) {
            fault = Error{localized("mehr als %n Objekte", nullptr, int(kInventoryMaxItems))};
            return reader.skip();
        }
        auto item = readItem(reader, index++, fields);
        if (reader.failed())
            return json::Read::notJson;
        if (item)
            take(std::move(item).value());
        else
            fault = item.error();
        return json::Read::ok;
    });
    if (read == json::Read::wrongType)
        return std::nullopt;
    return fault;
}

// The machine object: each name a string or null; "name" is derived and not read back.
bool takeMachine(json::Stream &reader, MachineIdentity &into)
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
    const json::Read read = reader.members([&](std::string_view key) {
        const auto known = std::find_if(kMembers.begin(), kMembers.end(),
                                        [&](const Member &m) { return m.key == key; });
        if (known == kMembers.end())
            return reader.skip();
        if (!takeOptionalString(reader, into.*(known->field)))
            good = false;
        return reader.failed() ? json::Read::notJson : json::Read::ok;
    });
    return read == json::Read::ok && good;
}

} // namespace

// The tool's name comes last in a report, so the items are read first and handed on at
// once; after the first item that does not decode, the rest is only checked as JSON, and a
// document that is no report of this tool says so whatever its items held.
Result<JsonReportHeader> readJsonReport(json::Stream &stream, const ItemSink &take,
                                        ItemFields fields)
{
    const Error notAReport{localized("kein Archvane-Bericht")};
    return stream.readDocument<JsonReportHeader>(
        notAReport, [&](json::Stream &reader) -> Result<JsonReportHeader> {
            bool fromThisTool = false;
            bool wellFormed = true;
            JsonReportHeader report;
            std::optional<std::optional<Error>> itemFault;
            const json::Read read = reader.members([&](std::string_view key) {
                if (key == "tool") {
                    QString tool;
                    fromThisTool = reader.string(tool) == json::Read::ok && tool == u"Archvane";
                } else if (key == "items") {
                    itemFault = readItems(reader, take, fields);
                } else if (key == "schemaVersion") {
                    qint64 version = 0;
                    wellFormed =
                        reader.integer(version) == json::Read::ok && version >= 1 && wellFormed;
                    report.schemaVersion = int(std::min<qint64>(version, INT_MAX));
                } else if (key == "machine") {
                    wellFormed = takeMachine(reader, report.machine.emplace()) && wellFormed;
                } else {
                    return reader.skip();
                }
                return reader.failed() ? json::Read::notJson : json::Read::ok;
            });
            if (read == json::Read::notJson)
                return reader.notJsonError();
            if (read != json::Read::ok || !fromThisTool || !itemFault || !wellFormed)
                return notAReport;
            if (report.schemaVersion > kReportSchemaVersion)
                return Error{localized("Schemaversion %1, bekannt bis %2")
                                 .arg(report.schemaVersion)
                                 .arg(kReportSchemaVersion)};
            if (*itemFault)
                return **itemFault;
            return report;
        });
}

Result<JsonReport> readJsonReport(const QByteArray &document)
{
    json::Stream stream(document);
    QList<ScanItem> items;
    auto header = readJsonReport(
        stream, [&items](ScanItem &&item) { items.append(std::move(item)); }, ItemFields::all);
    if (!header)
        return header.error();
    return JsonReport{std::move(*header), std::move(items)};
}

} // namespace archvane
