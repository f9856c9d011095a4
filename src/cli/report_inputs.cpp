/*
 * Expands the arguments into one list of files and one list of paths that could not be read, each
 * with its reason. Arguments are handled in order and add to the same result, so a failure in one
 * does not stop the others.
 */
#include "cli/report_inputs.h"

#include "platform/folder_walk.h"
#include "platform/strings.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace archvane::cli {
namespace {

bool isReportName(QByteArrayView name)
{
    // Lower-cased first, so "Mac.JSON" counts as a report too.
    const QByteArray lower = name.toByteArray().toLower();
    return lower.endsWith(".json") || lower.endsWith(".sqlite");
}

void addFolder(const QString &folder, ReportInputs &inputs)
{
    const QByteArray start = QFile::encodeName(folder);
    const auto handle = fs::FolderHandle::open(start);
    if (!handle) {
        inputs.unreadable.append({folder, localized("nicht lesbar")});
        return;
    }
    // Relative paths of the walk are appended to this: "/reports" becomes "/reports/", while "/"
    // stays as it is instead of turning into "//".
    const QByteArray prefix = start.endsWith('/') ? start : start + '/';
    QStringList found;
    fs::walkFolder(
        *handle,
        [&](const fs::WalkEntry &entry) {
            if (entry.type() == fs::EntryType::regularFile && isReportName(entry.name()))
                found.append(QFile::decodeName(prefix + entry.relativePath().toByteArray()));
            return fs::WalkAction::Continue;
        },
        [&](QByteArrayView relativePath, int error) {
            // A failure below the folder is recorded under its full path, and the files found
            // elsewhere in it are kept.
            inputs.unreadable.append({QFile::decodeName(prefix + relativePath.toByteArray()),
                                      QString::fromLocal8Bit(std::strerror(error))});
        });
    // Sorted per folder, so the order of the arguments themselves is preserved.
    found.sort(); // the walk's order is the file system's
    inputs.files += found;
}

void addPath(const QString &path, ReportInputs &inputs)
{
    // A path that does not exist is no folder either and lands in the file list; whoever opens the
    // files has to report it.
    if (QFileInfo(path).isDir())
        addFolder(path, inputs);
    else
        inputs.files.append(path);
}

} // namespace

ReportInputs reportInputs(const QStringList &arguments, std::FILE *listInput)
{
    ReportInputs inputs;
    for (const QString &argument : arguments) {
        if (argument != u"-") {
            addPath(argument, inputs);
            continue;
        }
        QFile list;
        if (!list.open(listInput, QIODevice::ReadOnly)) {
            inputs.unreadable.append({argument, localized("nicht lesbar")});
            continue;
        }
        while (!list.atEnd()) {
            // Only the newline is removed, since a file name may end in a space. Empty lines are
            // skipped, and a last line without a newline still counts. A line "-" is an ordinary
            // path here, not another list.
            QByteArray line = list.readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            if (!line.isEmpty())
                addPath(QFile::decodeName(line), inputs);
        }
    }
    return inputs;
}

} // namespace archvane::cli
