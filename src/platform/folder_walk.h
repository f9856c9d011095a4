#pragma once

#include "platform/folder_handle.h"
#include "platform/read_only_file.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace archvane::fs {

// What an entry is, as its folder lists it (links are not followed).
enum class EntryType : quint8 { folder, regularFile, link, other };

// Where an entry lies in the walk: its position in its folder's listing, after the positions
// of the folders above it. Of two entries, walkFolder visits the one of smaller order first,
// so a walk shared by several threads can be put back into that order.
using WalkOrder = std::vector<quint32>;

class FolderWalker;

// One entry met by walkFolder. Valid only during the visit; everything is read relative
// to the open folder that holds it, so no path is looked up again, however deep.
class WalkEntry {
public:
    // The entry's name and its path below the start folder ("Contents/MacOS/Tool"), as the
    // file system spells them (native bytes, not necessarily UTF-8).
    QByteArrayView name() const { return m_name; }
    QByteArrayView relativePath() const { return m_relativePath; }
    // 1 for the direct entries of the start folder.
    int level() const { return m_level; }
    WalkOrder order() const;
    EntryType type() const { return m_type; }
    // The entry described without following it; nothing when that fails (it has gone).
    const struct stat *info() const;
    // The entry opened for reading when it is a regular file (never through a link): its
    // fstat is the handle's size and date, so an opened file costs one.
    std::optional<ReadOnlyFile> openFile() const;
    // The same for a regular file whose first count bytes (at most 16) pass test. They are
    // read (pread, which a FIFO or socket refuses) before the file is described, so a file
    // that fails costs its open and one read; one that passes is then described as openFile
    // describes it, and refused when it is no regular file after all.
    using FirstBytesTest = bool (*)(QByteArrayView firstBytes);
    std::optional<ReadOnlyFile> openFileStartingAs(qsizetype count, FirstBytesTest test) const;

private:
    friend class FolderWalker;
    WalkEntry() = default;

    const FolderWalker *m_walker = nullptr;
    int m_folder = -1;
    const char *m_name = nullptr;
    QByteArrayView m_relativePath;
    int m_level = 0;
    EntryType m_type = EntryType::other;
    mutable bool m_statTried = false;
    mutable std::optional<struct stat> m_info;
};

enum class WalkAction { Continue, SkipDescendants, Stop };

// Walks the visible entries below start in enumeration order, depth first: each folder's
// entry is visited before what it holds. Names starting with "." (and on macOS entries
// flagged hidden) are left out with everything below them. Links are visited, never
// followed, so the walk never leaves start. A folder that cannot be opened or listed is
// passed over and named to unreadable (when given) with its path below start and errno.
// Path length and depth do not limit the walk.
// With HiddenEntries::visit the hidden entries are visited too (a project's .venv holds
// code): the visitor decides which to pass over.
enum class HiddenEntries { skip, visit };
using WalkVisitor = std::function<WalkAction(const WalkEntry &)>;
using UnreadableFolder = std::function<void(QByteArrayView relativePath, int error)>;
void walkFolder(const FolderHandle &start, const WalkVisitor &visit,
                const UnreadableFolder &unreadable = {},
                HiddenEntries hidden = HiddenEntries::skip);

// The same walk shared by threads threads, the caller's among them: a thread that has
// nothing to do is handed a folder another one is about to enter, so several folders are
// walked at once. A folder is listed, and its entries visited in listing order, by one
// thread. visit and unreadable are called from all of them at once, with the calling thread
// (0, the caller's, to threads - 1) so that each can collect on its own; WalkEntry::order()
// and the order given to unreadable (its folder's entry's) put it all back in walkFolder's
// order. Stop from any visit ends the walk on every thread. With threads of 1 or less it is
// walkFolder on the caller's thread.
using SharedWalkVisitor = std::function<WalkAction(const WalkEntry &, int thread)>;
using SharedUnreadableFolder =
    std::function<void(QByteArrayView relativePath, int error, const WalkOrder &order, int thread)>;
void walkFolderShared(const FolderHandle &start, int threads, const SharedWalkVisitor &visit,
                      const SharedUnreadableFolder &unreadable = {},
                      HiddenEntries hidden = HiddenEntries::skip);

} // namespace archvane::fs
