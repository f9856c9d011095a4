#include "platform/folder_walk.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <thread>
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
// A handed folder takes its path and order along, as long as its depth: only folders up to
// this level are handed, so a chain of thousands of folders is not copied once per level.
// The width that keeps several threads busy lies far above it in any real tree.
constexpr int kDeepestHandedLevel = 64;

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

std::optional<ReadOnlyFile> WalkEntry::openFileStartingAs(qsizetype count,
                                                          FirstBytesTest test) const
{
    char first[16];
    if (m_type != EntryType::regularFile || count < 0 || count > qsizetype(sizeof first))
        return std::nullopt;
    UniqueFd fd(::openat(m_folder, m_name, ReadOnlyFile::kOpenFlags | O_NOFOLLOW));
    if (!fd || ::pread(fd.get(), first, static_cast<std::size_t>(count), 0) != count ||
        !test(QByteArrayView(first, count)))
        return std::nullopt;
    return ReadOnlyFile::adopt(std::move(fd));
}

namespace {

// A folder handed from the thread that met it to one with nothing to do: open, with where it
// lies in the walk.
struct SharedFolder {
    UniqueFd fd;
    QByteArray path; // below the start folder
    int level = 0;   // of its own entry
    WalkOrder order; // of its own entry
};

// The folders waiting for a thread, and who is waiting for one.
class SharedFolders {
public:
    explicit SharedFolders(int threads) : m_threads(threads) {}

    // Whether a folder met should be handed on rather than entered: a thread waits that no
    // handed folder is meant for yet, or fewer than one per thread are in reserve. The reserve
    // keeps the others busy while the only thread with folders left to hand is deep inside
    // one without subfolders.
    bool wanted() const
    {
        return m_queued.load(std::memory_order_relaxed) <
               m_waiting.load(std::memory_order_relaxed) + m_threads;
    }
    bool stopped() const { return m_stopped.load(std::memory_order_relaxed); }

    void hand(SharedFolder folder)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopped)
                return;
            m_queue.push_back(std::move(folder));
            ++m_queued;
        }
        m_changed.notify_one();
    }

    // The next folder to walk; nothing once every thread waits with nothing left to hand
    // (or the walk was stopped). A thread given nothing is done and waits no more.
    std::optional<SharedFolder> take()
    {
        std::unique_lock lock(m_mutex);
        if (++m_waiting == m_threads && m_queue.empty())
            m_changed.notify_all();
        m_changed.wait(lock, [this] {
            return m_stopped || !m_queue.empty() || m_waiting.load() == m_threads;
        });
        if (m_stopped || m_queue.empty())
            return std::nullopt;
        --m_waiting;
        --m_queued;
        SharedFolder folder = std::move(m_queue.front());
        m_queue.pop_front();
        return folder;
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
            m_queue.clear();
            m_queued = 0;
        }
        m_changed.notify_all();
    }

private:
    const int m_threads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<SharedFolder> m_queue;
    std::atomic<int> m_waiting{0};
    std::atomic<int> m_queued{0};
    std::atomic<bool> m_stopped{false};
};

} // namespace

// Walks one folder depth first. In a shared walk it may hand a folder it meets to a waiting
// thread instead of entering it, and walks what it is handed in turn.
class FolderWalker {
public:
    FolderWalker(const WalkVisitor &visit, const UnreadableFolder *unreadable, HiddenEntries hidden)
        : m_visit(visit), m_unreadable(unreadable), m_visitHidden(hidden == HiddenEntries::visit)
    {
#ifdef __linux__
        m_buffer.resize(32 * 1024);
#endif
    }
    FolderWalker(const WalkVisitor &visit, const SharedUnreadableFolder *unreadable,
                 HiddenEntries hidden, SharedFolders *shared, int thread)
        : FolderWalker(visit, nullptr, hidden)
    {
        m_sharedUnreadable = unreadable && *unreadable ? unreadable : nullptr;
        m_shared = shared;
        m_thread = thread;
    }

    ~FolderWalker()
    {
        for (std::size_t i = 0; i < m_depth; ++i)
            m_levels[i].closeFd();
    }

    // False when the walk was stopped.
    bool run(const FolderHandle &start)
    {
        m_base.clear();
        m_baseLevel = 0;
        m_path.clear();
        Level &top = push();
        top.fd = start.fd();
        top.pathLength = 0;
        // The start folder may have been listed before: a listing reads on from where the
        // descriptor's last one stopped.
        if (::lseek(top.fd, 0, SEEK_SET) != 0 || !listInto(top.fd, top, m_buffer)) {
            const int error = errno;
            m_depth = 0;
            report(error);
            return true;
        }
        return walkLevels();
    }

    bool run(SharedFolder folder)
    {
        m_base = std::move(folder.order);
        m_baseLevel = folder.level;
        m_path = std::move(folder.path);
        Level &top = push();
        top.owned = std::move(folder.fd);
        top.fd = top.owned.get();
        top.pathLength = m_path.size();
        if (!listInto(top.fd, top, m_buffer)) {
            const int error = errno;
            pop();
            report(error);
            return true;
        }
        return walkLevels();
    }

    WalkOrder order() const
    {
        WalkOrder order = m_base;
        for (std::size_t i = 0; i < m_depth; ++i)
            order.push_back(static_cast<quint32>(m_levels[i].next - 1));
        return order;
    }

private:
    bool walkLevels()
    {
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
            if ((m_shared && m_shared->stopped()) || !visitEntry(level, listed, name))
                return false;
        }
        return true;
    }

    // False when the visitor stops the walk.
    bool visitEntry(Level &level, const Listed &listed, const char *name)
    {
        m_path.truncate(level.pathLength);
        if (level.pathLength > 0)
            m_path.append('/');
        m_path.append(name);

        WalkEntry entry;
        entry.m_walker = this;
        entry.m_folder = level.fd;
        entry.m_name = name;
        entry.m_relativePath = m_path;
        entry.m_level = m_baseLevel + static_cast<int>(m_depth);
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
        if (action == WalkAction::Continue && entry.m_type == EntryType::folder) {
            if (m_shared && entry.m_level <= kDeepestHandedLevel && m_shared->wanted())
                hand(level.fd, name, entry.m_level);
            else
                enter(level.fd, name);
        }
        return true;
    }

    UniqueFd openFolder(int parent, const char *name)
    {
        UniqueFd fd(::openat(parent, name, kFolderFlags));
        // Gone or replaced by a link or a file since it was listed: nothing to read.
        if (!fd && errno != ENOENT && errno != ELOOP && errno != ENOTDIR)
            report(errno);
        return fd;
    }

    void hand(int parent, const char *name, int level)
    {
        // A copy of its own: this thread's path goes on changing while another walks there.
        if (UniqueFd fd = openFolder(parent, name))
            m_shared->hand(
                {std::move(fd), QByteArray(m_path.constData(), m_path.size()), level, order()});
    }

    void enter(int parent, const char *name)
    {
        UniqueFd fd = openFolder(parent, name);
        if (!fd)
            return;
        const qsizetype pathLength = m_path.size();
        Level &level = push();
        level.fd = fd.get();
        level.owned = std::move(fd);
        level.pathLength = pathLength;
        if (!listInto(level.fd, level, m_buffer)) {
            const int error = errno;
            pop();
            report(error); // as the folder's entry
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
        if (m_unreadable && *m_unreadable)
            (*m_unreadable)(m_path, error);
        else if (m_sharedUnreadable)
            (*m_sharedUnreadable)(m_path, error, order(), m_thread);
    }

    const WalkVisitor &m_visit;
    const UnreadableFolder *m_unreadable = nullptr;
    const SharedUnreadableFolder *m_sharedUnreadable = nullptr;
    bool m_visitHidden = false;
    SharedFolders *m_shared = nullptr; // in a shared walk
    int m_thread = 0;
    std::vector<Level> m_levels; // the first m_depth are in use; the rest keep their buffers
    std::size_t m_depth = 0;
    WalkOrder m_base;    // the order of the folder walked, when it was handed over
    int m_baseLevel = 0; // and the level of its entry
    QByteArray m_path;
    QByteArray m_buffer;
};

WalkOrder WalkEntry::order() const { return m_walker->order(); }

void walkFolder(const FolderHandle &start, const WalkVisitor &visit,
                const UnreadableFolder &unreadable, HiddenEntries hidden)
{
    FolderWalker(visit, &unreadable, hidden).run(start);
}

void walkFolderShared(const FolderHandle &start, int threads, const SharedWalkVisitor &visit,
                      const SharedUnreadableFolder &unreadable, HiddenEntries hidden)
{
    const auto visitOn = [&visit](int thread) -> WalkVisitor {
        return [&visit, thread](const WalkEntry &entry) { return visit(entry, thread); };
    };
    if (threads <= 1) {
        const WalkVisitor onCaller = visitOn(0);
        FolderWalker(onCaller, &unreadable, hidden, nullptr, 0).run(start);
        return;
    }
    SharedFolders shared(threads);
    const auto work = [&](int thread) {
        const WalkVisitor onThread = visitOn(thread);
        FolderWalker walker(onThread, &unreadable, hidden, &shared, thread);
        if (thread == 0 && !walker.run(start))
            shared.stop();
        while (auto folder = shared.take()) {
            if (!walker.run(std::move(*folder)))
                shared.stop();
        }
    };
    std::vector<std::jthread> others;
    others.reserve(static_cast<std::size_t>(threads - 1));
    for (int thread = 1; thread < threads; ++thread)
        others.emplace_back(work, thread);
    work(0);
}

} // namespace archvane::fs
