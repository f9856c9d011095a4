#include "platform/folder_walk.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace archvane::fs {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Folders deeper than this are closed while the walk is below them and opened again from
// their child on the way back, so a deep tree cannot use up the process's descriptors.
constexpr std::size_t kMaxOpenFolders = 48;

EntryType typeOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryType::folder;
    if (S_ISREG(mode))
        return EntryType::regularFile;
    if (S_ISLNK(mode))
        return EntryType::link;
    return EntryType::other;
}

// The type a listing gives; nothing when it does not say (the entry is asked then).
std::optional<EntryType> typeOfListing([[maybe_unused]] unsigned char type)
{
#ifdef __APPLE__
    return std::nullopt; // the hidden flag needs the entry's own description anyway
#else
    switch (type) {
    case DT_DIR:
        return EntryType::folder;
    case DT_REG:
        return EntryType::regularFile;
    case DT_LNK:
        return EntryType::link;
    case DT_UNKNOWN:
        return std::nullopt;
    default:
        return EntryType::other;
    }
#endif
}

bool hiddenByFlags([[maybe_unused]] const struct stat &info)
{
#ifdef __APPLE__
    return (info.st_flags & UF_HIDDEN) != 0;
#else
    return false;
#endif
}

struct Listed {
    qsizetype nameOffset; // into the level's names, NUL-terminated
    unsigned char type;
};

// One folder being walked: its names, read whole, and how far the walk has got.
struct Level {
    int fd = -1;
    UniqueFd owned;  // fd, unless it is the start folder's (the caller's)
    ino_t inode = 0; // noted when the descriptor is closed early, to check the reopened one
    dev_t device = 0;
    QByteArray names;
    std::vector<Listed> entries;
    std::size_t next = 0;
    qsizetype pathLength = 0; // of the folder's own relative path

    void closeFd()
    {
        owned.reset();
        fd = -1;
    }
};

// Reads every name of the folder except "." and ".."; false with errno set on failure.
bool listInto(int fd, Level &level, [[maybe_unused]] QByteArray &buffer)
{
    level.names.clear();
    level.entries.clear();
    level.next = 0;
    const auto add = [&level](const char *name, unsigned char type) {
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            return;
        level.entries.push_back({level.names.size(), type});
        level.names.append(name, static_cast<qsizetype>(std::strlen(name)) + 1);
    };
#ifdef __linux__
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (long offset = 0; offset < got;) {
            const auto *entry =
                reinterpret_cast<const struct dirent64 *>(buffer.constData() + offset);
            add(entry->d_name, entry->d_type);
            offset += entry->d_reclen;
        }
    }
#else
    UniqueFd copy(::dup(fd)); // closedir closes the descriptor it was given
    DIR *dir = copy ? ::fdopendir(copy.get()) : nullptr;
    if (!dir)
        return false;
    (void)copy.release(); // the listing's now
    errno = 0;
    while (const dirent *entry = ::readdir(dir))
        add(entry->d_name, entry->d_type);
    const int error = errno;
    ::closedir(dir);
    errno = error;
    return error == 0;
#endif
}

} // namespace

const struct stat *WalkEntry::info() const
{
    if (!m_statTried) {
        m_statTried = true;
        struct stat info {};
        if (::fstatat(m_folder, m_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            m_info = info;
    }
    return m_info ? &*m_info : nullptr;
}

std::optional<ReadOnlyFile> WalkEntry::openFile() const
{
    if (m_type != EntryType::regularFile)
        return std::nullopt;
    return ReadOnlyFile::adopt(
        UniqueFd(::openat(m_folder, m_name, ReadOnlyFile::kOpenFlags | O_NOFOLLOW)));
}

class FolderWalker {
public:
    FolderWalker(const WalkVisitor &visit, const UnreadableFolder &unreadable, HiddenEntries hidden)
        : m_visit(visit), m_unreadable(unreadable), m_visitHidden(hidden == HiddenEntries::visit)
    {
#ifdef __linux__
        m_buffer.resize(32 * 1024);
#endif
    }

    ~FolderWalker()
    {
        for (std::size_t i = 0; i < m_depth; ++i)
            m_levels[i].closeFd();
    }

    void run(const FolderHandle &start)
    {
        Level &top = push();
        top.fd = start.fd();
        top.pathLength = 0;
        // The start folder may have been listed before: a listing reads on from where the
        // descriptor's last one stopped.
        if (::lseek(top.fd, 0, SEEK_SET) != 0 || !listInto(top.fd, top, m_buffer)) {
            report(errno);
            m_depth = 0;
            return;
        }
        while (m_depth > 0) {
            Level &level = m_levels[m_depth - 1];
            if (level.next == level.entries.size()) {
                pop();
                continue;
            }
            const Listed listed = level.entries[level.next++];
            const char *name = level.names.constData() + listed.nameOffset;
            if (name[0] == '.' && !m_visitHidden)
                continue;
            if (!visitEntry(level, listed, name))
                return;
        }
    }

private:
    // False when the visitor stops the walk.
    bool visitEntry(Level &level, const Listed &listed, const char *name)
    {
        m_path.truncate(level.pathLength);
        if (level.pathLength > 0)
            m_path.append('/');
        m_path.append(name);

        WalkEntry entry;
        entry.m_folder = level.fd;
        entry.m_name = name;
        entry.m_relativePath = m_path;
        entry.m_level = static_cast<int>(m_depth);
        if (const auto type = typeOfListing(listed.type)) {
            entry.m_type = *type;
        } else {
            const struct stat *info = entry.info();
            if (!info || (hiddenByFlags(*info) && !m_visitHidden))
                return true;
            entry.m_type = typeOfMode(info->st_mode);
        }
        const WalkAction action = m_visit(entry);
        if (action == WalkAction::Stop)
            return false;
        if (action == WalkAction::Continue && entry.m_type == EntryType::folder)
            enter(level.fd, name);
        return true;
    }

    void enter(int parent, const char *name)
    {
        UniqueFd fd(::openat(parent, name, kFolderFlags));
        if (!fd) {
            // Gone or replaced by a link or a file since it was listed: nothing to read.
            if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR)
                report(errno);
            return;
        }
        const qsizetype pathLength = m_path.size();
        Level &level = push();
        level.fd = fd.get();
        level.owned = std::move(fd);
        level.pathLength = pathLength;
        if (!listInto(level.fd, level, m_buffer)) {
            report(errno);
            pop();
            return;
        }
        limitOpenFolders();
    }

    void limitOpenFolders()
    {
        if (m_depth <= kMaxOpenFolders)
            return;
        Level &early = m_levels[m_depth - kMaxOpenFolders - 1];
        if (!early.owned)
            return;
        struct stat info {};
        if (::fstat(early.fd, &info) == 0) {
            early.device = info.st_dev;
            early.inode = info.st_ino;
        }
        early.closeFd();
    }

    Level &push()
    {
        if (m_levels.size() == m_depth)
            m_levels.emplace_back();
        return m_levels[m_depth++];
    }

    void pop()
    {
        Level &done = m_levels[m_depth - 1];
        if (m_depth >= 2 && m_levels[m_depth - 2].fd < 0)
            reopenParent(done, m_levels[m_depth - 2]);
        done.closeFd();
        --m_depth;
    }

    // Opens a folder closed early again, from its child: it must still be the same one.
    void reopenParent(const Level &child, Level &parent)
    {
        UniqueFd fd(::openat(child.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (fd && ::fstat(fd.get(), &info) == 0 && info.st_dev == parent.device &&
            info.st_ino == parent.inode) {
            parent.fd = fd.get();
            parent.owned = std::move(fd);
            return;
        }
        m_path.truncate(parent.pathLength);
        report(ENOENT); // moved away while the walk was below it: the rest is not read
        parent.next = parent.entries.size();
    }

    void report(int error)
    {
        if (m_unreadable)
            m_unreadable(m_path, error);
    }

    const WalkVisitor &m_visit;
    const UnreadableFolder &m_unreadable;
    bool m_visitHidden = false;
    std::vector<Level> m_levels; // the first m_depth are in use; the rest keep their buffers
    std::size_t m_depth = 0;
    QByteArray m_path;
    QByteArray m_buffer;
};

void walkFolder(const FolderHandle &start, const WalkVisitor &visit,
                const UnreadableFolder &unreadable, HiddenEntries hidden)
{
    FolderWalker(visit, unreadable, hidden).run(start);
}

} // namespace archvane::fs
