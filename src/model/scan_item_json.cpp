#include "model/scan_item_json.h"

#include "platform/decoding_error.h"
#include "platform/json.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <cstdio>

namespace archvane {
namespace {

using decoding::dataCorrupted;
using decoding::keyNotFound;
using decoding::typeMismatch;

// Reads an object's keys with the error rules of the stored form.
class ObjectReader {
public:
    explicit ObjectReader(const json::Object &object) : m_object(object) {}

    std::optional<Error> failure;

    const json::Value &required(const QString &key)
    {
        if (!m_object.contains(key))
            fail(keyNotFound(key));
        return m_object.value(key); // undefined when missing
    }

    QString requiredString(const QString &key)
    {
        const json::Value &value = required(key);
        if (!failure && !value.isString())
            fail(typeMismatch(key, "String"));
        return value.toString();
    }

    // Missing and null both mean absent; another type is an error.
    std::optional<QString> optionalString(const QString &key)
    {
        const json::Value &value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            fail(typeMismatch(key, "String"));
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<qint64> optionalInteger(const QString &key)
    {
        const json::Value &value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        const auto number = value.toInteger();
        if (!number)
            fail(typeMismatch(key, "Int64"));
        return number;
    }

    template <typename T> T take(const QString &key, Result<T> result, T fallback = {})
    {
        if (!result) {
            fail(result.error());
            return fallback;
        }
        return std::move(result).value();
    }

    void fail(Error error)
    {
        if (!failure)
            failure = std::move(error);
    }

private:
    const json::Object &m_object;
};

template <typename Enum>
Result<Enum> decodeEnum(const json::Value &value, const QString &key,
                        std::optional<Enum> (*fromName)(const QString &))
{
    if (!value.isString())
        return typeMismatch(key, "String");
    const auto decoded = fromName(value.toString());
    if (!decoded)
        return dataCorrupted(
            key, QStringLiteral("Cannot initialize from invalid value %1").arg(value.toString()));
    return *decoded;
}

} // namespace

// Both directions by hand for the one form we write: Qt's general date formatting and
// parsing cost microseconds per call, and the cache holds a date for every item.
QString isoDateText(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    const qint64 msecs = date.toMSecsSinceEpoch();
    const qint64 secs = msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0); // whole seconds, rounded down
    const qint64 days = secs / 86400 - (secs % 86400 < 0 ? 1 : 0);
    const qint64 timeOfDay = secs - days * 86400;
    const QDate day = QDate(1970, 1, 1).addDays(days);
    if (day.year() < 1 || day.year() > 9999)
        return date.toUTC().toString(Qt::ISODate);
    char text[21];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", day.year(), day.month(),
                  day.day(), static_cast<int>(timeOfDay / 3600),
                  static_cast<int>(timeOfDay / 60 % 60), static_cast<int>(timeOfDay % 60));
    return QString::fromLatin1(text, 20);
}

namespace {

// "YYYY-MM-DDTHH:MM:SSZ", the form isoDateText writes; nothing for anything else.
std::optional<QDateTime> dateFromPlainUtcText(const QString &text)
{
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':' || text[19] != u'Z')
        return std::nullopt;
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
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, Qt::UTC);
}

} // namespace

// The canonical 8-4-4-4-12 hexadecimal form in any letter case; braces and other forms are
// refused. The nil UUID is a valid id.
static std::optional<QUuid> uuidFromText(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphen ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

std::optional<QDateTime> dateFromIsoText(const QString &text)
{
    if (auto plain = dateFromPlainUtcText(text))
        return plain;
    // Otherwise a full date and time with seconds and a zone; fractions are tolerated.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime)
        return std::nullopt; // a stored date always names its zone
    return date.toUTC();
}

void writeArchitectureReport(json::Writer &writer, const ArchitectureReport &report)
{
    writer.beginObject();
    writer.key(u"architectures");
    writer.beginArray();
    for (CPUArch arch : report.architectures)
        writer.string(serializedName(arch));
    writer.endArray();
    writer.key(u"isMachO");
    writer.boolean(report.isMachO);
    writer.endObject();
}

Result<ArchitectureReport> decodeArchitectureReport(const json::Value &value)
{
    if (!value.isObject())
        return typeMismatch(QStringLiteral("architecture"), "Dictionary");
    ObjectReader reader(value.toObject());
    const json::Value &list = reader.required(QStringLiteral("architectures"));
    const json::Value &isMachO = reader.required(QStringLiteral("isMachO"));
    if (reader.failure)
        return *reader.failure;
    if (!list.isArray())
        return typeMismatch(QStringLiteral("architectures"), "Array");
    if (!isMachO.isBool())
        return typeMismatch(QStringLiteral("isMachO"), "Bool");
    ArchitectureReport report;
    report.isMachO = isMachO.toBool();
    for (const json::Value &entry : list.toArray()) {
        const auto arch =
            decodeEnum<CPUArch>(entry, QStringLiteral("architectures"), &cpuArchFromSerialized);
        if (!arch)
            return arch.error();
        report.architectures.append(*arch);
    }
    return report;
}

void writeUpdateCheckResult(json::Writer &writer, const UpdateCheckResult &result)
{
    writer.beginObject();
    writer.key(serializedName(result.kind()));
    writer.beginObject();
    switch (result.kind()) {
    case UpdateCheckResult::Case::upToDate:
    case UpdateCheckResult::Case::updateAvailable:
        writer.key(u"latest");
        writer.string(result.payload());
        break;
    case UpdateCheckResult::Case::failed:
        writer.key(u"reason");
        writer.string(result.payload());
        break;
    default:
        break;
    }
    writer.endObject();
    writer.endObject();
}

Result<UpdateCheckResult> decodeUpdateCheckResult(const json::Value &value)
{
    const QString key = QStringLiteral("updateResult");
    if (!value.isObject())
        return typeMismatch(key, "Dictionary");
    const json::Object &outer = value.toObject();

    std::optional<UpdateCheckResult::Case> found;
    int caseKeys = 0;
    for (auto candidate :
         {UpdateCheckResult::Case::notChecked, UpdateCheckResult::Case::checking,
          UpdateCheckResult::Case::upToDate, UpdateCheckResult::Case::updateAvailable,
          UpdateCheckResult::Case::noFeed, UpdateCheckResult::Case::failed}) {
        if (outer.contains(serializedName(candidate))) {
            found = candidate;
            ++caseKeys;
        }
    }
    if (caseKeys != 1)
        return Error{QStringLiteral("Invalid number of keys found, expected one.")};

    const QString caseName = serializedName(*found);
    const json::Value &inner = outer.value(caseName);
    if (!inner.isObject())
        return typeMismatch(caseName, "Dictionary");
    ObjectReader reader(inner.toObject());
    switch (*found) {
    case UpdateCheckResult::Case::notChecked:
        return UpdateCheckResult::notChecked();
    case UpdateCheckResult::Case::checking:
        return UpdateCheckResult::checking();
    case UpdateCheckResult::Case::noFeed:
        return UpdateCheckResult::noFeed();
    case UpdateCheckResult::Case::upToDate:
    case UpdateCheckResult::Case::updateAvailable: {
        const QString latest = reader.requiredString(QStringLiteral("latest"));
        if (reader.failure)
            return *reader.failure;
        return *found == UpdateCheckResult::Case::upToDate
                   ? UpdateCheckResult::upToDate(latest)
                   : UpdateCheckResult::updateAvailable(latest);
    }
    case UpdateCheckResult::Case::failed: {
        const QString reason = reader.requiredString(QStringLiteral("reason"));
        if (reader.failure)
            return *reader.failure;
        return UpdateCheckResult::failed(reason);
    }
    }
    return UpdateCheckResult::notChecked();
}

void writeScanItem(json::Writer &writer, const ScanItem &item)
{
    const auto putOptional = [&writer](const char16_t *key, const std::optional<QString> &value) {
        if (value) {
            writer.key(key);
            writer.string(*value);
        }
    };
    writer.beginObject();
    writer.key(u"id");
    writer.string(item.id.toString(QUuid::WithoutBraces).toUpper());
    writer.key(u"name");
    writer.string(item.name);
    writer.key(u"path");
    writer.string(item.path);
    writer.key(u"kind");
    writer.string(serializedName(item.kind));
    writer.key(u"architecture");
    writeArchitectureReport(writer, item.architecture);
    writer.key(u"status");
    writer.string(serializedName(item.status));
    writer.key(u"rosettaHelpers");
    writer.beginArray();
    for (const QString &helper : item.rosettaHelpers)
        writer.string(helper);
    writer.endArray();
    putOptional(u"bundleIdentifier", item.bundleIdentifier);
    putOptional(u"version", item.version);
    putOptional(u"buildNumber", item.buildNumber);
    putOptional(u"vendor", item.vendor);
    putOptional(u"teamIdentifier", item.teamIdentifier);
    putOptional(u"categoryDescription", item.categoryDescription);
    if (item.sizeOnDisk) {
        writer.key(u"sizeOnDisk");
        writer.integer(*item.sizeOnDisk);
    }
    if (item.lastModified) {
        writer.key(u"lastModified");
        writer.string(isoDateText(*item.lastModified));
    }
    writer.key(u"updateSource");
    writer.string(serializedName(item.updateSource));
    putOptional(u"sparkleFeedURL", item.sparkleFeedURL);
    writer.key(u"updateResult");
    writeUpdateCheckResult(writer, item.updateResult);
    writer.endObject();
}

Result<ScanItem> decodeScanItem(const json::Value &value)
{
    if (!value.isObject())
        return Error{QStringLiteral("Expected to decode Dictionary but found another type.")};
    const json::Object &object = value.toObject();
    ObjectReader reader(object);
    ScanItem item{QUuid()}; // the stored id replaces it: no fresh random one

    const QString idText = reader.requiredString(QStringLiteral("id"));
    item.name = reader.requiredString(QStringLiteral("name"));
    item.path = reader.requiredString(QStringLiteral("path"));
    item.kind = reader.take(QStringLiteral("kind"),
                            decodeEnum<ItemKind>(reader.required(QStringLiteral("kind")),
                                                 QStringLiteral("kind"), &itemKindFromSerialized),
                            ItemKind::other);
    if (!reader.failure)
        item.architecture =
            reader.take(QStringLiteral("architecture"),
                        decodeArchitectureReport(reader.required(QStringLiteral("architecture"))));
    if (!reader.failure)
        item.status = reader.take(QStringLiteral("status"),
                                  decodeEnum<CompatibilityStatus>(
                                      reader.required(QStringLiteral("status")),
                                      QStringLiteral("status"), &compatibilityStatusFromSerialized),
                                  CompatibilityStatus::unknown);
    if (!reader.failure) {
        const json::Value &helpers = reader.required(QStringLiteral("rosettaHelpers"));
        if (!reader.failure && !helpers.isArray())
            reader.fail(typeMismatch(QStringLiteral("rosettaHelpers"), "Array"));
        for (const json::Value &helper : helpers.toArray()) {
            if (!helper.isString())
                reader.fail(typeMismatch(QStringLiteral("rosettaHelpers"), "String"));
            item.rosettaHelpers.append(helper.toString());
        }
    }
    item.bundleIdentifier = reader.optionalString(QStringLiteral("bundleIdentifier"));
    item.version = reader.optionalString(QStringLiteral("version"));
    item.buildNumber = reader.optionalString(QStringLiteral("buildNumber"));
    item.vendor = reader.optionalString(QStringLiteral("vendor"));
    item.teamIdentifier = reader.optionalString(QStringLiteral("teamIdentifier"));
    item.categoryDescription = reader.optionalString(QStringLiteral("categoryDescription"));
    item.sizeOnDisk = reader.optionalInteger(QStringLiteral("sizeOnDisk"));
    if (const auto dateText = reader.optionalString(QStringLiteral("lastModified"))) {
        item.lastModified = dateFromIsoText(*dateText);
        if (!item.lastModified)
            reader.fail(
                dataCorrupted(QStringLiteral("lastModified"),
                              QStringLiteral("Expected date string to be ISO8601-formatted.")));
    }
    if (!reader.failure)
        item.updateSource = reader.take(
            QStringLiteral("updateSource"),
            decodeEnum<UpdateSource>(reader.required(QStringLiteral("updateSource")),
                                     QStringLiteral("updateSource"), &updateSourceFromSerialized),
            UpdateSource::unknown);
    item.sparkleFeedURL = reader.optionalString(QStringLiteral("sparkleFeedURL"));
    if (!reader.failure)
        item.updateResult =
            reader.take(QStringLiteral("updateResult"),
                        decodeUpdateCheckResult(reader.required(QStringLiteral("updateResult"))));
    if (reader.failure)
        return *reader.failure;

    const auto id = uuidFromText(idText);
    if (!id)
        return dataCorrupted(QStringLiteral("id"),
                             QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    item.id = *id;
    return item;
}

Result<QList<ScanItem>> decodeScanItems(const json::Value &value)
{
    if (!value.isArray())
        return typeMismatch(QStringLiteral("items"), "Array");
    QList<ScanItem> items;
    const json::Array &array = value.toArray();
    items.reserve(array.size());
    for (const json::Value &entry : array) {
        auto item = decodeScanItem(entry);
        if (!item)
            return item.error();
        items.append(std::move(item).value());
    }
    return items;
}

} // namespace archvane
