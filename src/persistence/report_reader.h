#pragma once

#include "model/scan_item.h"
#include "platform/result.h"

#include <QByteArray>
#include <QList>

namespace archvane {

// The items of a JSON report as jsonReport() writes it, read back as far as the report
// tells (see itemFromRecord). Any fault is an error for the whole document: not JSON, not
// a report of this tool, a missing member or one of the wrong type, an unknown name.
Result<QList<ScanItem>> readJsonReport(const QByteArray &document);

} // namespace archvane
