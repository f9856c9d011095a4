#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <utility>

namespace archvane::cli {

// The files a roll-up reads, from what its command line names: a file as it is; a folder
// with the reports (.json) and inventories (.sqlite) anywhere below it, links and hidden
// entries passed over, so a folder cannot lead outside itself or count a file twice; "-" a
// list of such paths on the list input, one a line.
struct ReportInputs {
    QStringList files;
    QList<std::pair<QString, QString>> unreadable; // path, reason
};
ReportInputs reportInputs(const QStringList &arguments, std::FILE *listInput);

} // namespace archvane::cli
