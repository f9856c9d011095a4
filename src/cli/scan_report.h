#pragma once

#include "model/scan_item.h"

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>

namespace archvane::cli {

// The forms in which `archvane-cli scan` writes its result.
enum class ReportFormat { text };

std::optional<ReportFormat> reportFormatFromName(const QString &name);
QStringList reportFormatNames();

// The whole result in the given form, ready to be written as it is.
QByteArray renderScanReport(const QList<ScanItem> &items, ReportFormat format);

} // namespace archvane::cli
