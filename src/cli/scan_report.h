#pragma once

#include "model/scan_item.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace archvane::cli {

// The forms in which the commands write their result: a table for people, and the
// three export forms, byte for byte as the application exports them.
enum class ReportFormat { text, csv, json, md };

std::optional<ReportFormat> reportFormatFromName(const QString &name);
QStringList reportFormatNames();

// The whole result in the given form, ready to be written as it is; nothing only when
// the JSON serializer fails.
std::optional<QByteArray> renderScanReport(const QList<ScanItem> &items, ReportFormat format);

// Whether any item has to be dealt with before macOS 28 (urgency breaksOnMacOS28 or
// partiallyAffected), judged against the native copies in the same list.
bool anyNeedsAttention(const QList<ScanItem> &items);

} // namespace archvane::cli
