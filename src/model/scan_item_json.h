#pragma once

#include "model/scan_item.h"
#include "platform/result.h"

#include <QJsonObject>
#include <QList>

namespace archvane {

// The stored JSON form of a ScanItem (the scan cache embeds it). Absent optional values
// have no key; lastModified is ISO 8601 in UTC with whole seconds and "Z".
QJsonObject encodeScanItem(const ScanItem &item);
Result<ScanItem> decodeScanItem(const QJsonValue &value);

QJsonObject encodeArchitectureReport(const ArchitectureReport &report);
Result<ArchitectureReport> decodeArchitectureReport(const QJsonValue &value);

QJsonObject encodeUpdateCheckResult(const UpdateCheckResult &result);
Result<UpdateCheckResult> decodeUpdateCheckResult(const QJsonValue &value);

// The whole list: one decoding error fails it all.
Result<QList<ScanItem>> decodeScanItems(const QJsonValue &value);

// ISO 8601, UTC, whole seconds, "Z" (the form every stored and exported date uses).
QString isoDateText(const QDateTime &date);
std::optional<QDateTime> dateFromIsoText(const QString &text);

} // namespace archvane
