#include "model/scan_item_json.h"

#include "platform/decoding_error.h"

#include <QJsonArray>
#include <QTimeZone>

namespace archvane {
namespace {

using decoding::dataCorrupted;
using decoding::keyNotFound;
using decoding::typeMismatch;

// Reads an object's keys with the error rules of the stored form.
class ObjectReader {
public:
    explicit ObjectReader(const QJsonObject &object) : m_object(object) {}

    std::optional<Error> failure;

    QJsonValue required(const QString &key)
    {
        if (!m_object.contains(key)) {
            fail(keyNotFound(key));
            return {};
        }
        return m_object.value(key);
    }

    QString requiredString(const QString &key)
    {
        const QJsonValue value = required(key);
        if (!failure && !value.isString())
            fail(typeMismatch(key, "String"));
        return value.toString();
    }

    // Missing and null both mean absent; another type is an error.
    std::optional<QString> optionalString(const QString &key)
    {
        const QJsonValue value = m_object.value(key);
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
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        const double number = value.toDouble();
        if (!value.isDouble() || number != static_cast<double>(static_cast<qint64>(number))) {
            fail(typeMismatch(key, "Int64"));
            return std::nullopt;
        }
        return static_cast<qint64>(number);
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
    QJsonObject m_object;
};

template <typename Enum>
Result<Enum> decodeEnum(const QJsonValue &value, const QString &key,
                        std::optional<Enum> (*fromName)(const QString &))
{
    if (!value.isString())
        return typeMismatch(key, "String");
    const auto decoded = fromName(value.toString());
    if (!decoded)
        return dataCorrupted(key,
                             QStringLiteral("Cannot initialize from invalid value %1").arg(value.toString()));
    return *decoded;
}

} // namespace

QString isoDateText(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODate);
}

std::optional<QDateTime> dateFromIsoText(const QString &text)
{
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid() || date.timeSpec() == Qt::LocalTime)
        return std::nullopt; // a stored date always names its zone
    return date.toUTC();
}

QJsonObject encodeArchitectureReport(const ArchitectureReport &report)
{
    QJsonArray architectures;
    for (CPUArch arch : report.architectures)
        architectures.append(serializedName(arch));
    return {{QStringLiteral("architectures"), architectures},
            {QStringLiteral("isMachO"), report.isMachO}};
}

Result<ArchitectureReport> decodeArchitectureReport(const QJsonValue &value)
{
    if (!value.isObject())
        return typeMismatch(QStringLiteral("architecture"), "Dictionary");
    ObjectReader reader(value.toObject());
    const QJsonValue list = reader.required(QStringLiteral("architectures"));
    const QJsonValue isMachO = reader.required(QStringLiteral("isMachO"));
    if (reader.failure)
        return *reader.failure;
    if (!list.isArray())
        return typeMismatch(QStringLiteral("architectures"), "Array");
    if (!isMachO.isBool())
        return typeMismatch(QStringLiteral("isMachO"), "Bool");
    ArchitectureReport report;
    report.isMachO = isMachO.toBool();
    for (const QJsonValue &entry : list.toArray()) {
        const auto arch = decodeEnum<CPUArch>(entry, QStringLiteral("architectures"),
                                              &cpuArchFromSerialized);
        if (!arch)
            return arch.error();
        report.architectures.append(*arch);
    }
    return report;
}

QJsonObject encodeUpdateCheckResult(const UpdateCheckResult &result)
{
    QJsonObject payload;
    switch (result.kind()) {
    case UpdateCheckResult::Case::upToDate:
    case UpdateCheckResult::Case::updateAvailable:
        payload.insert(QStringLiteral("latest"), result.payload());
        break;
    case UpdateCheckResult::Case::failed:
        payload.insert(QStringLiteral("reason"), result.payload());
        break;
    default:
        break;
    }
    return {{serializedName(result.kind()), payload}};
}

Result<UpdateCheckResult> decodeUpdateCheckResult(const QJsonValue &value)
{
    const QString key = QStringLiteral("updateResult");
    if (!value.isObject())
        return typeMismatch(key, "Dictionary");
    const QJsonObject outer = value.toObject();

    std::optional<UpdateCheckResult::Case> found;
    int caseKeys = 0;
    for (auto it = outer.begin(); it != outer.end(); ++it) {
        for (auto candidate : {UpdateCheckResult::Case::notChecked, UpdateCheckResult::Case::checking,
                               UpdateCheckResult::Case::upToDate, UpdateCheckResult::Case::updateAvailable,
                               UpdateCheckResult::Case::noFeed, UpdateCheckResult::Case::failed}) {
            if (it.key() == serializedName(candidate)) {
                found = candidate;
                ++caseKeys;
            }
        }
    }
    if (caseKeys != 1)
        return Error{QStringLiteral("Invalid number of keys found, expected one.")};

    const QString caseName = serializedName(*found);
    const QJsonValue inner = outer.value(caseName);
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
        return *found == UpdateCheckResult::Case::upToDate ? UpdateCheckResult::upToDate(latest)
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

QJsonObject encodeScanItem(const ScanItem &item)
{
    QJsonObject object;
    const auto putOptional = [&object](const char *key, const std::optional<QString> &value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    object.insert(QStringLiteral("id"), item.id.toString(QUuid::WithoutBraces).toUpper());
    object.insert(QStringLiteral("name"), item.name);
    object.insert(QStringLiteral("path"), item.path);
    object.insert(QStringLiteral("kind"), serializedName(item.kind));
    object.insert(QStringLiteral("architecture"), encodeArchitectureReport(item.architecture));
    object.insert(QStringLiteral("status"), serializedName(item.status));
    object.insert(QStringLiteral("rosettaHelpers"), QJsonArray::fromStringList(item.rosettaHelpers));
    putOptional("bundleIdentifier", item.bundleIdentifier);
    putOptional("version", item.version);
    putOptional("buildNumber", item.buildNumber);
    putOptional("vendor", item.vendor);
    putOptional("teamIdentifier", item.teamIdentifier);
    putOptional("categoryDescription", item.categoryDescription);
    if (item.sizeOnDisk)
        object.insert(QStringLiteral("sizeOnDisk"), *item.sizeOnDisk);
    if (item.lastModified)
        object.insert(QStringLiteral("lastModified"), isoDateText(*item.lastModified));
    object.insert(QStringLiteral("updateSource"), serializedName(item.updateSource));
    putOptional("sparkleFeedURL", item.sparkleFeedURL);
    object.insert(QStringLiteral("updateResult"), encodeUpdateCheckResult(item.updateResult));
    return object;
}

Result<ScanItem> decodeScanItem(const QJsonValue &value)
{
    if (!value.isObject())
        return Error{QStringLiteral("Expected to decode Dictionary but found another type.")};
    const QJsonObject object = value.toObject();
    ObjectReader reader(object);
    ScanItem item;

    const QString idText = reader.requiredString(QStringLiteral("id"));
    item.name = reader.requiredString(QStringLiteral("name"));
    item.path = reader.requiredString(QStringLiteral("path"));
    item.kind = reader.take(QStringLiteral("kind"),
                            decodeEnum<ItemKind>(reader.required(QStringLiteral("kind")),
                                                 QStringLiteral("kind"), &itemKindFromSerialized),
                            ItemKind::other);
    if (!reader.failure)
        item.architecture = reader.take(QStringLiteral("architecture"),
                                        decodeArchitectureReport(reader.required(QStringLiteral("architecture"))));
    if (!reader.failure)
        item.status = reader.take(
            QStringLiteral("status"),
            decodeEnum<CompatibilityStatus>(reader.required(QStringLiteral("status")),
                                            QStringLiteral("status"), &compatibilityStatusFromSerialized),
            CompatibilityStatus::unknown);
    if (!reader.failure) {
        const QJsonValue helpers = reader.required(QStringLiteral("rosettaHelpers"));
        if (!reader.failure && !helpers.isArray())
            reader.fail(typeMismatch(QStringLiteral("rosettaHelpers"), "Array"));
        for (const QJsonValue &helper : helpers.toArray()) {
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
            reader.fail(dataCorrupted(QStringLiteral("lastModified"),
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
        item.updateResult = reader.take(QStringLiteral("updateResult"),
                                        decodeUpdateCheckResult(reader.required(QStringLiteral("updateResult"))));
    if (reader.failure)
        return *reader.failure;

    const QUuid id = QUuid::fromString(idText);
    if (id.isNull() || idText.size() != 36)
        return dataCorrupted(QStringLiteral("id"), QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    item.id = id;
    return item;
}

Result<QList<ScanItem>> decodeScanItems(const QJsonValue &value)
{
    if (!value.isArray())
        return typeMismatch(QStringLiteral("items"), "Array");
    QList<ScanItem> items;
    const QJsonArray array = value.toArray();
    items.reserve(array.size());
    for (const QJsonValue &entry : array) {
        auto item = decodeScanItem(entry);
        if (!item)
            return item.error();
        items.append(std::move(item).value());
    }
    return items;
}

} // namespace archvane
