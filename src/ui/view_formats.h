#pragma once

#include "ui/view_text.h"

#include <QDateTime>
#include <QString>

namespace archvane {

// Display forms of dates and sizes in the views, in the view locale (local time).

// Medium date without time, as in the detail view: "18.12.2026", "Dec 18, 2026".
QString mediumDate(const QDateTime &when);

// Abbreviated date with shortened time, as in the summary header:
// "18. Dez. 2026, 14:05", "Dec 18, 2026, 2:05 PM".
QString abbreviatedDateTime(const QDateTime &when);

// A byte count in the file style: decimal units, whole kilobytes, one decimal for
// megabytes, two from gigabytes on ("345 Byte", "12 kB", "1,2 MB", "3,46 GB").
QString fileSize(qint64 bytes);

} // namespace archvane
