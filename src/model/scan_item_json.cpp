/*
 * Writes scan items as JSON and reads them back, member by member, through a streaming writer and
 * reader. Reading walks each object once: known keys go to a typed read, unknown keys are skipped,
 * and faults are noted during the walk and judged after it. Malformed JSON ends a walk at once and
 * outranks other faults, while a wrong type is reported in a fixed order that does not depend on
 * the order of the keys in the input. decodeScanItems puts the items together and keeps the limits
 * on items and listed entries, the latter through one counter that it hands down to the string
 * lists. Dates and ids are converted by hand on the common path, because both occur in bulk.
 */
#include "model/scan_item_json.h"

#include "platform/decoding_error.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>

namespace archvane {
namespace {

using namespace Qt::StringLiterals;
using decoding::dataCorrupted;
using decoding::keyNotFound;
using decoding::typeMismatch;

// Makes the owned text an error message needs. Latin-1 is enough, since the keys passed in are
// this code's own ASCII literals and not text from the input.
QString keyText(std::string_view key)
{
    return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

// What a member callback returns after its read. A value of the wrong type still gives ok, so the
// walk goes on and later members can be judged too; only input that is no JSON stops it.
json::Read afterRead(const json::Reader &reader)
{
    return reader.failed() ? json::Read::notJson : json::Read::ok;
}

// Any failure becomes a type mismatch, malformed JSON included. That is harmless to the final
// message, because the callers test reader.failed() through afterRead and report the JSON error
// first.
Result<void> readString(json::Reader &reader, json::Value value, std::string_view key,
                        QString &into)
{
    if (reader.string(value, into) == json::Read::ok)
        return {};
    return typeMismatch(keyText(key), "String");
}

// Missing and null both mean absent; another type is an error.
Result<void> readOptionalString(json::Reader &reader, json::Value value, std::string_view key,
                                std::optional<QString> &into)
{
    if (reader.optionalString(value, into) == json::Read::ok)
        return {};
    // Leaves no half-read text behind a fault.
    into.reset();
    return typeMismatch(keyText(key), "String");
}

Result<void> readOptionalString(json::Reader &reader, json::Value value, std::string_view key,
                                CompactOptional<QString> &into)
{
    // Reads through the std::optional overload above and then moves the text over, so both forms
    // treat null and wrong types alike.
    std::optional<QString> text;
    auto read = readOptionalString(reader, value, key, text);
    if (text)
        into = std::move(*text);
    else
        into.reset();
    return read;
}

// A text that many records repeat or lack: each distinct one is held once.
Result<void> readOptionalString(json::Reader &reader, json::Value value, std::string_view key,
                                SharedOptionalText &into)
{
    // Null is tested first, and the short circuit then skips the text read. Null yields an empty
    // SharedOptionalText and counts as success; a value that is neither null nor a string falls
    // through to the mismatch.
    bool null = false;
    std::string_view text;
    if (reader.isNull(value, null) == json::Read::ok &&
        (null || reader.utf8(value, text) == json::Read::ok)) {
        into = null ? SharedOptionalText() : SharedOptionalText(SharedTextStorage::ofUtf8(text));
        return {};
    }
    into.reset();
    return typeMismatch(keyText(key), "String");
}

// Reads a name and maps it with fromName. A value that is no string is a type mismatch, a string
// that names no enumerator is corrupt data. On either fault the target keeps its former value.
template <typename Enum>
Result<void> readEnum(json::Reader &reader, json::Value value, std::string_view key,
                      std::optional<Enum> (*fromName)(QAnyStringView), Enum &into)
{
    // A view is enough for the lookup; a QString is made only for the message about an unknown
    // name.
    std::string_view name;
    if (reader.utf8(value, name) != json::Read::ok)
        return typeMismatch(keyText(key), "String");
    const auto decoded = fromName(QUtf8StringView(name.data(), name.size()));
    if (!decoded)
        return dataCorrupted(keyText(key), QStringLiteral("Cannot initialize from invalid value %1")
                                               .arg(QString::fromUtf8(name.data(), name.size())));
    into = *decoded;
    return {};
}

} // namespace

namespace {

// Both directions by hand for the one form we write: Qt's general date formatting and
// parsing cost microseconds per call, and the cache holds a date for every item. The form
// "YYYY-MM-DDTHH:MM:SSZ" of a valid date in the years 1 to 9999, nothing for any other.
std::optional<std::array<char, 20>> plainIsoDate(const QDateTime &date)
{
    if (!date.isValid())
        return std::nullopt;
    const qint64 msecs = date.toMSecsSinceEpoch();
    // Division in C++ rounds towards zero, so a negative remainder needs one more step down. For
    // -1 ms the quotient is 0 and the remainder -1, which gives second -1, that is 23:59:59 on
    // 1969-12-31, and not midnight of the next day. Fractions of a second are dropped.
    const qint64 secs = msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0); // whole seconds, rounded down
    // The same correction for days: second -1 gives day -1, and the time of day becomes -1 + 86400
    // = 86399, so it stays within 0 to 86399 before 1970 as well.
    const qint64 days = secs / 86400 - (secs % 86400 < 0 ? 1 : 0);
    const qint64 timeOfDay = secs - days * 86400;
    // 0001-01-01 and 9999-12-31 as days since 1970-01-01; the calendar of the standard
    // library takes any day between them, in a few operations instead of Qt's calendar.
    if (days < -719162 || days > 2932896)
        return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::sys_days(std::chrono::days(days))};
    const int year = int(day.year());
    const auto month = unsigned(day.month());
    const auto dayOfMonth = unsigned(day.day());
    // The separators are in place from the start; the calls below overwrite only the digits.
    std::array<char, 20> text{'0', '0', '0', '0', '-', '0', '0', '-', '0', '0',
                              'T', '0', '0', ':', '0', '0', ':', '0', '0', 'Z'};
    // Fills count places from the right, so short values keep leading zeros: 7 in two places
    // becomes "07". A value with more digits than places would lose its leading ones, which the
    // range check on the days rules out for the year.
    const auto digits = [&text](size_t at, qint64 value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            text[at + size_t(i)] = static_cast<char>('0' + value % 10);
    };
    digits(0, year, 4);
    digits(5, month, 2);
    digits(8, dayOfMonth, 2);
    // For 86399 the three lines give 23, then 1439 % 60 = 59, then 59.
    digits(11, timeOfDay / 3600, 2);
    digits(14, timeOfDay / 60 % 60, 2);
    digits(17, timeOfDay % 60, 2);
    return text;
}

} // namespace

// Empty for an invalid date. The handwritten form serves the years 1 to 9999, and Qt's formatter
// is asked only for what lies outside them.
QString isoDateText(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    if (const auto text = plainIsoDate(date))
        return QString::fromLatin1(text->data(), qsizetype(text->size()));
    return date.toUTC().toString(Qt::ISODate);
}

namespace {

// "YYYY-MM-DDTHH:MM:SSZ", the form isoDateText writes; nothing for anything else.
std::optional<QDateTime> dateFromPlainUtcText(const QString &text)
{
    // The length is tested first, so the fixed positions here and in the digit reads below are
    // within the text.
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':' || text[19] != u'Z')
        return std::nullopt;
    // Reads ASCII digits only and gives -1 at the first other character. For month, day and the
    // parts of the time no separate test is needed, since QDate and QTime treat -1 as invalid.
    const auto number = [&text](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const int year = number(0, 4);
    if (year < 0)
        return std::nullopt; // -1 marks a non-digit, and QDate takes -1 as the year 1 BC
    const QDate day(year, number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    // A well-formed text can still name no real moment, such as month 13 or second 60. It is then
    // not rejected for good: dateFromIsoText goes on to its general path.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, Qt::UTC);
}

} // namespace

// The canonical 8-4-4-4-12 hexadecimal form in any letter case; braces and other forms are
// refused. The nil UUID is a valid id.
static std::optional<QUuid> uuidFromText(const QString &text)
{
    // 32 hexadecimal digits and 4 hyphens.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        // A hyphen must stand at the four marked positions and a hexadecimal digit at the others;
        // a hyphen elsewhere fails as well.
        if (hyphen ? c != u'-' : !hex)
            return std::nullopt;
    }
    // fromString answers malformed text with the nil UUID, which is also a valid id here. The
    // checks above keep the two apart: nil can now come only from a text of zeros.
    return QUuid::fromString(text);
}

// Accepts more than isoDateText writes. The plain form is tried first, because it avoids the
// regular expression and Qt's parser.
std::optional<QDateTime> dateFromIsoText(const QString &text)
{
    if (auto plain = dateFromPlainUtcText(text))
        return plain;
    // Otherwise a full date and time with seconds and a zone; fractions are tolerated.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    // The pattern checks only the shape, so the parsed date has to be tested for validity too:
    // month 13 matches the pattern and fails here.
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime)
        return std::nullopt; // a stored date always names its zone
    // Brings every offset to UTC: 10:00:00+02:00 becomes 08:00:00Z.
    return date.toUTC();
}

// An empty list is written as an empty array, which a required list such as rosettaHelpers depends
// on.
void writeStrings(json::Writer &writer, const QStringList &texts)
{
    writer.beginArray();
    for (const QString &text : texts)
        writer.string(text);
    writer.endArray();
}

// The first two keys are written for every report, because decodeArchitectureReport treats a
// missing one as an error. kernelCode may be left out, and its absence reads back as the report's
// default.
void writeArchitectureReport(json::Writer &writer, const ArchitectureReport &report)
{
    writer.beginObject();
    writer.key("architectures");
    writer.beginArray();
    for (CPUArch arch : report.architectures)
        writer.string(serializedName(arch));
    writer.endArray();
    writer.key("isMachO");
    writer.boolean(report.isMachO);
    if (report.kernelCode) { // absent from every item that is no kernel extension
        writer.key("kernelCode");
        writer.boolean(true);
    }
    writer.endObject();
}

// Collects faults during the walk and picks one afterwards, so the same defects give the same
// error whatever the order of the keys. A repeated key replaces both the value and the fault of
// its earlier occurrence.
Result<ArchitectureReport> decodeArchitectureReport(json::Reader &reader, json::Value value)
{
    constexpr std::string_view kList = "architectures";
    constexpr std::string_view kFlag = "isMachO";
    constexpr std::string_view kKernel = "kernelCode";
    ArchitectureReport report;
    bool hasList = false;
    bool hasFlag = false;
    std::optional<Error> listFault;   // no array
    std::optional<Error> flagFault;   // no Boolean
    std::optional<Error> entryFault;  // the first entry that names no architecture
    std::optional<Error> kernelFault; // no Boolean
    const json::Read read = reader.members(value, [&](std::string_view key, json::Value member) {
        if (key == kKernel) {
            kernelFault.reset();
            // Only a wrong type is noted here; malformed JSON is left to afterRead.
            if (reader.boolean(member, report.kernelCode) == json::Read::wrongType)
                kernelFault = typeMismatch(keyText(kKernel), "Bool");
            return afterRead(reader);
        }
        if (key == kFlag) {
            hasFlag = true;
            flagFault.reset();
            if (reader.boolean(member, report.isMachO) == json::Read::wrongType)
                flagFault = typeMismatch(keyText(kFlag), "Bool");
            return afterRead(reader);
        }
        if (key != kList)
            return reader.skip(member);
        // Set before the value is read, so a list of the wrong type counts as a mismatch and not
        // as a missing key. The resets below make a repeated list start afresh instead of adding
        // to the first one.
        hasList = true;
        listFault.reset();
        entryFault.reset();
        report.architectures.clear();
        const json::Read list = reader.elements(member, [&](json::Value entry) {
            CPUArch arch = CPUArch::unknown;
            const auto named =
                readEnum<CPUArch>(reader, entry, kList, &cpuArchFromSerialized, arch);
            // An entry that names no architecture is left out, and the rest are still read so that
            // the walk can go on; the noted fault makes the decoding fail in the end.
            if (named)
                report.architectures.append(arch);
            else if (!entryFault)
                entryFault = named.error();
            return afterRead(reader);
        });
        if (list == json::Read::wrongType)
            listFault = typeMismatch(keyText(kList), "Array");
        return afterRead(reader);
    });
    // The order of the checks is the order of precedence: malformed JSON, no object, missing keys,
    // and only then faults in the values. A missing isMachO is therefore reported even when the
    // list is faulty too.
    if (read == json::Read::notJson)
        return reader.notJsonError();
    if (read == json::Read::wrongType)
        return typeMismatch(QStringLiteral("architecture"), "Dictionary");
    if (!hasList)
        return keyNotFound(keyText(kList));
    if (!hasFlag)
        return keyNotFound(keyText(kFlag));
    // With both a text under isMachO and an unknown architecture name, the isMachO fault is
    // returned, because flagFault stands before entryFault.
    for (const auto &fault : {listFault, flagFault, entryFault, kernelFault}) {
        if (fault)
            return *fault;
    }
    report.architectures = sharedArchitectureList(std::move(report.architectures));
    return report;
}

// The form is an object whose single key is the case name and whose value is an inner object with
// the payload, if the case has one. decodeUpdateCheckResult relies on there being just one such
// key.
void writeUpdateCheckResult(json::Writer &writer, const UpdateCheckResult &result)
{
    writer.beginObject();
    writer.key(serializedName(result.kind()));
    writer.beginObject();
    switch (result.kind()) {
    case UpdateCheckResult::Case::upToDate:
    case UpdateCheckResult::Case::updateAvailable:
        writer.key("latest");
        writer.string(result.payload());
        break;
    case UpdateCheckResult::Case::failed:
        writer.key("reason");
        writer.string(result.payload());
        break;
    // The cases without a payload still get their inner object, which stays empty.
    default:
        break;
    }
    writer.endObject();
    writer.endObject();
}

namespace {

// The inner object of one case of an update result.
Result<UpdateCheckResult> decodeUpdateCase(json::Reader &reader, json::Value value,
                                           UpdateCheckResult::Case found)
{
    using Case = UpdateCheckResult::Case;
    // Names the cases that carry a text and has to agree with the switch in
    // writeUpdateCheckResult, or a written result would not read back.
    const bool hasPayload =
        found == Case::upToDate || found == Case::updateAvailable || found == Case::failed;
    const std::string_view label = found == Case::failed ? "reason" : "latest";
    bool hasLabel = false;
    QString payload;
    Result<void> payloadRead;
    const json::Read read = reader.members(value, [&](std::string_view key, json::Value member) {
        // For a case without a payload each inner member is skipped, so surplus content there does
        // no harm.
        if (!hasPayload || key != label)
            return reader.skip(member);
        // Marks the label as seen even if its read fails: a number under "latest" is then reported
        // as a type mismatch and not as a missing key.
        hasLabel = true;
        payloadRead = readString(reader, member, label, payload);
        return afterRead(reader);
    });
    if (read == json::Read::notJson)
        return reader.notJsonError();
    if (read == json::Read::wrongType)
        return typeMismatch(serializedName(found), "Dictionary");
    // Comes before the check of payloadRead, which still holds its initial success when the label
    // did not occur.
    if (hasPayload && !hasLabel)
        return keyNotFound(keyText(label));
    if (!payloadRead)
        return payloadRead.error();
    switch (found) {
    case Case::upToDate:
        return UpdateCheckResult::upToDate(payload);
    case Case::updateAvailable:
        return UpdateCheckResult::updateAvailable(payload);
    case Case::failed:
        return UpdateCheckResult::failed(payload);
    case Case::checking:
        return UpdateCheckResult::checking();
    case Case::noFeed:
        return UpdateCheckResult::noFeed();
    case Case::notChecked:
        break;
    }
    return UpdateCheckResult::notChecked();
}

} // namespace

// Exactly one of the keys must be a case name; keys that are none do not count. A case
// named twice counts once, with its last value.
Result<UpdateCheckResult> decodeUpdateCheckResult(json::Reader &reader, json::Value value)
{
    // byCase is indexed by the numeric value of the case, so the values must lie in 0 to 5. A case
    // added to the enumeration needs a larger count here, or the write below would leave the
    // array.
    constexpr size_t kCases = 6;
    // Two layers: an empty optional means the case was not named, while a Result with an error
    // means it was named but its content is faulty.
    std::array<std::optional<Result<UpdateCheckResult>>, kCases> byCase;
    const json::Read read = reader.members(value, [&](std::string_view key, json::Value member) {
        const auto found = updateCheckCaseFromSerialized(QUtf8StringView(key.data(), key.size()));
        if (!found)
            return reader.skip(member);
        byCase[static_cast<size_t>(*found)] = decodeUpdateCase(reader, member, *found);
        return afterRead(reader);
    });
    if (read == json::Read::notJson)
        return reader.notJsonError();
    if (read == json::Read::wrongType)
        return typeMismatch(QStringLiteral("updateResult"), "Dictionary");
    const auto named = std::count_if(byCase.begin(), byCase.end(),
                                     [](const auto &entry) { return entry.has_value(); });
    // Refuses an object without a known case as well as one with two different cases. Faulty
    // entries count too, so two named cases give this error even if one of them could not be read.
    if (named != 1)
        return Error{QStringLiteral("Invalid number of keys found, expected one.")};
    // The first star reaches the optional and the second the Result in it, which is returned as it
    // is, with its fault if it has one.
    return **std::find_if(byCase.begin(), byCase.end(),
                          [](const auto &entry) { return entry.has_value(); });
}

namespace {

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in upper case, made in place: one per item.
std::array<char, 36> uuidText(const QUuid &id)
{
    static const char hex[] = "0123456789ABCDEF";
    std::array<char, 36> text{};
    size_t at = 0;
    // Writes the highest hexadecimal digit first: 0x4a with two digits has shift 4 for '4' and
    // then shift 0 for 'A'.
    const auto put = [&](quint64 value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            text[at++] = hex[(value >> shift) & 0xf];
    };
    put(id.data1, 8);
    text[at++] = '-';
    put(id.data2, 4);
    text[at++] = '-';
    put(id.data3, 4);
    text[at++] = '-';
    // The first two bytes of data4 form the fourth group, the six bytes in the loop below the last
    // one. With 8 + 4 + 4 + 4 + 12 digits and 4 hyphens the array is filled exactly.
    put(quint64(id.data4[0]) << 8 | id.data4[1], 4);
    text[at++] = '-';
    for (int i = 2; i < 8; ++i)
        put(id.data4[i], 2);
    return text;
}

} // namespace

// Writes the keys in the order of kItemMembers. Those marked required there are written for every
// item, even when the list is empty or the value is a default; the optional ones appear only with
// a value, since a missing key reads back as absent.
void writeScanItem(json::Writer &writer, const ScanItem &item)
{
    // Generic so that it takes both CompactOptional and SharedOptionalText.
    const auto putOptional = [&writer](json::Key key, const auto &value) {
        if (value) {
            writer.key(key);
            writer.string(*value);
        }
    };
    writer.beginObject();
    writer.key("id");
    // Kept in a named array, because the view on the next line does not own its characters.
    const std::array<char, 36> id = uuidText(item.id);
    writer.string(QLatin1StringView(id.data(), qsizetype(id.size())));
    writer.key("name");
    writer.string(item.name);
    writer.key("path");
    writer.string(item.path);
    writer.key("kind");
    writer.string(serializedName(item.kind));
    writer.key("architecture");
    writeArchitectureReport(writer, item.architecture);
    writer.key("status");
    writer.string(serializedName(item.status));
    writer.key("rosettaHelpers");
    writeStrings(writer, item.rosettaHelpers);
    putOptional("bundleIdentifier", item.bundleIdentifier);
    putOptional("version", item.version);
    putOptional("buildNumber", item.buildNumber);
    putOptional("vendor", item.vendor);
    putOptional("teamIdentifier", item.teamIdentifier);
    putOptional("owner", item.owner);
    putOptional("categoryDescription", item.categoryDescription);
    if (item.sizeOnDisk) {
        writer.key("sizeOnDisk");
        writer.integer(*item.sizeOnDisk);
    }
    // A file's time can be set to anything: one outside the years 1 to 9999 has no ISO form
    // that reads back, and is stored as unknown rather than make the whole cache unreadable.
    if (const auto date = item.lastModified ? plainIsoDate(*item.lastModified) : std::nullopt) {
        writer.key("lastModified");
        writer.string(QLatin1StringView(date->data(), qsizetype(date->size())));
    }
    writer.key("updateSource");
    writer.string(serializedName(item.updateSource));
    putOptional("sparkleFeedURL", item.sparkleFeedURL);
    writer.key("updateResult");
    writeUpdateCheckResult(writer, item.updateResult);
    if (!item.leftoverVersions.isEmpty()) { // absent from every item without any
        writer.key("leftoverVersions");
        writeStrings(writer, item.leftoverVersions);
    }
    putOptional("damage", item.damage);
    writer.endObject();
}

namespace {

// The members of the stored form, in their stored order: of several faults the first in
// this order is reported.
enum ItemField {
    // The values count up from 0 and serve as indexes into kItemMembers and into the per-field
    // arrays of decodeScanItem.
    fId,
    fName,
    fPath,
    fKind,
    fArchitecture,
    fStatus,
    fRosettaHelpers,
    fBundleIdentifier,
    fVersion,
    fBuildNumber,
    fVendor,
    fTeamIdentifier,
    fOwner,
    fCategoryDescription,
    fSizeOnDisk,
    fLastModified,
    fUpdateSource,
    fSparkleFeedURL,
    fUpdateResult,
    fLeftoverVersions,
    fDamage,
    // Not a field but their number; it has to stay last.
    kItemFields
};
struct ItemMember {
    std::string_view key;
    bool required;
};
// Row n describes the enumerator of value n, so a new field goes to the same place in both. A row
// too many does not compile, but a missing one does: the last entry would then have an empty key,
// and the rows after the gap would belong to the wrong fields.
constexpr std::array<ItemMember, kItemFields> kItemMembers{{
    {"id", true},
    {"name", true},
    {"path", true},
    {"kind", true},
    {"architecture", true},
    {"status", true},
    {"rosettaHelpers", true},
    {"bundleIdentifier", false},
    {"version", false},
    {"buildNumber", false},
    {"vendor", false},
    {"teamIdentifier", false},
    {"owner", false},
    {"categoryDescription", false},
    {"sizeOnDisk", false},
    {"lastModified", false},
    {"updateSource", true},
    {"sparkleFeedURL", false},
    {"updateResult", true},
    {"leftoverVersions", false},
    {"damage", false},
}};

// Moves a decoded value into its member or passes on the error; on an error the member is left as
// it was.
template <typename T> Result<void> take(Result<T> result, T &into)
{
    if (!result)
        return result.error();
    into = std::move(result).value();
    return {};
}

// An array of texts; the first fault, if any.
// What readStrings fails with when the entries left run out.
Error noEntriesLeft() { return Error{QStringLiteral("no list entries left")}; }

// An array of texts; the first fault, if any. With left, each entry takes one from it, and the
// reading stops at an entry when none is left.
Result<void> readStrings(json::Reader &reader, json::Value value, std::string_view key,
                         QStringList &texts, qsizetype *left = nullptr)
{
    // A repeated key replaces the earlier list. The entries already taken from left are not given
    // back, so the limit counts what is read and not what is finally held.
    texts.clear();
    std::optional<Error> fault;
    const json::Read read = reader.elements(value, [&](json::Value entry) {
        // Tests the old value and then lowers it. With 2 left, the first entry sees 2, the second
        // sees 1, and the third sees 0 and stops. An empty array passes even with 0 left, and a
        // null left means no limit.
        if (left && (*left)-- <= 0) {
            // Replaces an earlier type fault on purpose: decodeScanItem recognises the used-up
            // limit by this very error.
            fault = noEntriesLeft();
            return json::Read::stop;
        }
        QString text;
        if (reader.string(entry, text) == json::Read::ok)
            texts.append(text);
        else if (!fault)
            fault = typeMismatch(keyText(key), "String");
        return afterRead(reader);
    });
    if (read == json::Read::wrongType)
        return typeMismatch(keyText(key), "Array");
    if (fault)
        return *fault;
    return {};
}

// Reads one member into the item; its fault, if any.
Result<void> readItemField(json::Reader &reader, json::Value value, ItemField field, ScanItem &item,
                           QString &idText, qsizetype *listedLeft)
{
    const std::string_view key = kItemMembers[field].key;
    switch (field) {
    case fId:
        // Only the raw text is kept; decodeScanItem converts it after all the fields have been
        // judged.
        return readString(reader, value, key, idText);
    case fName:
        return readString(reader, value, key, item.name);
    case fPath:
        return readString(reader, value, key, item.path);
    case fKind:
        return readEnum<ItemKind>(reader, value, key, &itemKindFromSerialized, item.kind);
    case fArchitecture:
        return take(decodeArchitectureReport(reader, value), item.architecture);
    case fStatus:
        return readEnum<CompatibilityStatus>(reader, value, key, &compatibilityStatusFromSerialized,
                                             item.status);
    case fRosettaHelpers:
        // Shares listedLeft with leftoverVersions, so both lists draw on the same allowance.
        return readStrings(reader, value, key, item.rosettaHelpers, listedLeft);
    case fBundleIdentifier:
        return readOptionalString(reader, value, key, item.bundleIdentifier);
    case fVersion:
        return readOptionalString(reader, value, key, item.version);
    case fBuildNumber:
        return readOptionalString(reader, value, key, item.buildNumber);
    // A machine's software comes from a few hundred makers in a few dozen categories.
    case fVendor:
        return readOptionalString(reader, value, key, item.vendor);
    case fTeamIdentifier:
        return readOptionalString(reader, value, key, item.teamIdentifier);
    case fOwner:
        return readOptionalString(reader, value, key, item.owner);
    case fCategoryDescription:
        return readOptionalString(reader, value, key, item.categoryDescription);
    case fSizeOnDisk: {
        // Cleared first, so that a repeated key with null or a faulty value does not leave the
        // earlier size in place.
        item.sizeOnDisk.reset();
        bool null = false;
        // Null means absent. A null test that fails returns no fault either; if the input is
        // malformed, afterRead in the caller ends the walk.
        if (reader.isNull(value, null) != json::Read::ok || null)
            return {};
        qint64 size = 0;
        if (reader.integer(value, size) != json::Read::ok)
            return typeMismatch(keyText(key), "Int64");
        item.sizeOnDisk = size;
        return {};
    }
    case fLastModified: {
        std::optional<QString> text;
        item.lastModified.reset();
        if (auto read = readOptionalString(reader, value, key, text); !read)
            return read;
        if (!text)
            return {};
        // A text that is no date is a fault and not an absent date, so it makes the whole item
        // fail.
        item.lastModified = dateFromIsoText(*text);
        if (!item.lastModified)
            return dataCorrupted(keyText(key),
                                 QStringLiteral("Expected date string to be ISO8601-formatted."));
        return {};
    }
    case fUpdateSource:
        return readEnum<UpdateSource>(reader, value, key, &updateSourceFromSerialized,
                                      item.updateSource);
    case fSparkleFeedURL:
        return readOptionalString(reader, value, key, item.sparkleFeedURL);
    case fUpdateResult:
        return take(decodeUpdateCheckResult(reader, value), item.updateResult);
    case fLeftoverVersions:
        return readStrings(reader, value, key, item.leftoverVersions, listedLeft);
    case fDamage:
        return readOptionalString(reader, value, key, item.damage);
    case kItemFields:
        break;
    }
    return {};
}

} // namespace

// Walks the object once, files each member's outcome under its field, and judges the outcomes in
// the order of ItemField. The item is returned only if no field has a fault.
Result<ScanItem> decodeScanItem(json::Reader &reader, json::Value value, qsizetype *listedLeft)
{
    ScanItem item{.id = QUuid()}; // the stored id replaces it: no fresh random one
    QString idText;
    std::array<bool, kItemFields> present{};
    // A default Result<void> is a success, so an optional member that does not occur needs no
    // further handling.
    std::array<Result<void>, kItemFields> fieldReads;
    const json::Read read = reader.members(value, [&](std::string_view key, json::Value member) {
        const auto found =
            std::find_if(kItemMembers.begin(), kItemMembers.end(),
                         [key](const ItemMember &candidate) { return candidate.key == key; });
        if (found == kItemMembers.end())
            return reader.skip(member);
        const auto field = static_cast<int>(found - kItemMembers.begin());
        // Set whatever the read gives: null for a required text is then a type mismatch and not a
        // missing key. A repeated key overwrites the outcome of the first.
        present[field] = true;
        fieldReads[field] =
            readItemField(reader, member, static_cast<ItemField>(field), item, idText, listedLeft);
        // Other faults let the walk continue, but a used-up limit ends it here.
        if (!fieldReads[field] && fieldReads[field].error() == noEntriesLeft())
            return json::Read::stop; // nothing more of the item is held
        return afterRead(reader);
    });
    if (read == json::Read::notJson)
        return reader.notJsonError();
    if (read == json::Read::wrongType)
        return Error{QStringLiteral("Expected to decode Dictionary but found another type.")};
    if (read == json::Read::stop)
        return noEntriesLeft();
    // Missing keys and faulty values are judged field by field: with a wrong type for id and no
    // name at all, the id fault is returned, because fId comes first.
    for (int field = 0; field < kItemFields; ++field) {
        if (kItemMembers[field].required && !present[field])
            return keyNotFound(keyText(kItemMembers[field].key));
        if (!fieldReads[field])
            return fieldReads[field].error();
    }
    // Comes after the loop, so a malformed UUID is reported only when every field was otherwise
    // readable.
    const auto id = uuidFromText(idText);
    if (!id)
        return dataCorrupted(QStringLiteral("id"),
                             QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    item.id = *id;
    return item;
}

Error tooManyItems(qsizetype maxItems)
{
    return Error{QStringLiteral("more than %1 items").arg(maxItems)};
}

Error tooManyListedPaths(qsizetype maxPaths)
{
    return Error{QStringLiteral("more than %1 listed paths").arg(maxPaths)};
}

// Counts the entries of the two lists that readItemField charges against listedLeft, so the result
// can be compared with ItemBounds::listedPaths.
qsizetype listedPathCount(const ScanItem &item)
{
    return item.rosettaHelpers.size() + item.leftoverVersions.size();
}

// Gives either the complete list or one error; the items read before a fault are discarded.
Result<QList<ScanItem>> decodeScanItems(json::Reader &reader, json::Value value,
                                        std::stop_token stop, ItemBounds bounds)
{
    QList<ScanItem> items;
    // One allowance for the whole list: with 100 allowed and 60 entries in the first item, 40
    // remain for all the others together.
    qsizetype listedLeft = bounds.listedPaths;
    std::optional<Error> fault;
    const json::Read read = reader.elements(value, [&](json::Value entry) {
        // Asked once per item, so a stop request takes effect before the next item and not in the
        // middle of one.
        if (stop.stop_requested()) {
            fault = Error{QStringLiteral("The reading was stopped.")};
            return json::Read::stop;
        }
        // Checked before the entry is decoded. With a limit of 2, an array of two items passes and
        // the third entry triggers the error.
        if (items.size() == bounds.items) {
            fault = tooManyItems(bounds.items);
            return json::Read::stop;
        }
        auto item = decodeScanItem(reader, entry, &listedLeft);
        // Tested before the item's own error, so that malformed input is reported by the reader.
        if (reader.failed())
            return json::Read::notJson;
        if (!item) {
            // noEntriesLeft is an internal signal; here, where the total limit is known, it
            // becomes a message with the number.
            fault = item.error() == noEntriesLeft() ? tooManyListedPaths(bounds.listedPaths)
                                                    : item.error();
            return json::Read::stop;
        }
        items.append(std::move(item).value());
        return json::Read::ok;
    });
    if (read == json::Read::notJson)
        return reader.notJsonError();
    if (read == json::Read::wrongType)
        return typeMismatch(QStringLiteral("items"), "Array");
    // A walk that the callback stopped arrives here with its reason in fault.
    if (fault)
        return *fault;
    return items;
}

} // namespace archvane
