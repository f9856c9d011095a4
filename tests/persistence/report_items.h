#pragma once

#include "model/scan_item.h"

#include <QList>

namespace archvane::test {

// A small hand-made result: quoting cases (semicolon, quote, line feed), a native app
// with hidden helpers, an Intel item with one helper, an item that is not Mach-O, absent
// optional values and names that sort differently with and without letter case.
QList<ScanItem> reportItems();

} // namespace archvane::test
