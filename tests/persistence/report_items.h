#pragma once

#include "model/scan_item.h"

#include <QList>

namespace archvane::test {

// A small hand-made result: quoting cases (semicolon, quote, line feed), a native app
// with hidden helpers, an Intel item with one helper, an item that is not Mach-O, absent
// optional values, names that sort differently with and without letter case, and texts
// from a hostile volume (formulas, Markdown marks, line breaks, terminal commands).
QList<ScanItem> reportItems();

} // namespace archvane::test
