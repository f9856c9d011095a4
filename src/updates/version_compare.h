#pragma once

#include <QList>
#include <QString>

namespace archvane {

// The numbers of a version text: maximal runs of Unicode numeric characters, each read as
// an ASCII decimal number; a run with other numerals or beyond 64 bits counts as 0.
// "10.15 (19A583)" gives [10, 15, 19, 583]; a text without numbers gives [].
QList<qint64> versionComponents(const QString &version);

// The one version comparison: component by component, missing components count as 0,
// so 1.0 equals 1.0.0 and 1.10 is newer than 1.9.
bool isNewer(const QString &candidate, const QString &reference);

} // namespace archvane
