#pragma once

#include "platform/file_system.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace archvane::fs {

// Puts a finished file (a report, a database made in memory) at path as a redirection of
// the shell would, but without ever leaving half a file or replacing what is no file:
// - a regular file, or none yet, is replaced atomically through a temporary file beside it,
//   so a failure leaves the old file whole; at a symbolic link the file the link leads to is
//   replaced and the link stays;
// - the file that standard output or standard error already goes to (/dev/stdout, even a
//   pipe, a socket or a regular file) is written through that descriptor;
// - a FIFO or a device is written into as it stands (a FIFO waits for its reader);
// - a folder, or anything else that cannot be opened for writing, is refused.
// The error says why the data is not there.
Result<void> writeOutput(const QString &path, const QByteArray &data);
// The same for a document written piece by piece as it is made (a report of millions of
// lines need not be held whole): a regular file is still replaced only once the document is
// whole; a stream, FIFO or device gets the pieces as they come.
Result<void> writeOutput(const QString &path, const WriteDocument &write);

} // namespace archvane::fs
