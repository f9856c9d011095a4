#include "platform/folder_handle.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace archvane::fs {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kMaxLinksFollowed = 40;

// Whether a lookup opens what it finds or only says where it is.
enum class Opening { open, none };

void closeIfOpen(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

std::vector<QByteArray> componentsOf(QByteArrayView path)
{
    std::vector<QByteArray> components;
    qsizetype start = 0;
    while (start <= path.size()) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        if (const QByteArrayView component = path.sliced(start, end - start);
            !component.isEmpty() && component != ".")
            components.emplace_back(component.toByteArray());
        start = end + 1;
    }
    return components;
}

// Opens a regular file or folder that fstatat described (never through a link) and
// describes it again from the descriptor: it may have been replaced in between.
void openFound(int folder, const char *name, FolderHandle::Found &found)
{
    if (!S_ISREG(found.info.st_mode) && !S_ISDIR(found.info.st_mode))
        return;
    const int flags =
        S_ISDIR(found.info.st_mode) ? kFolderFlags : ReadOnlyFile::kOpenFlags | O_NOFOLLOW;
    const int fd = ::openat(folder, name, flags);
    if (fd < 0)
        return;
    if (::fstat(fd, &found.info) != 0) {
        ::close(fd);
        return;
    }
    found.fd = fd;
}

// The lookup component by component, every folder opened from the one before: links are
// read (readlinkat) and followed inside the start folder, or refused.
std::optional<FolderHandle::Found> lookUpStepByStep(int start, QByteArrayView relative,
                                                    bool followLinks, Opening opening)
{
    struct Level {
        int fd;
        qsizetype pathLength; // of the resolved path up to and including this folder
    };
    std::vector<Level> levels{{start, 0}};
    const auto closeLevels = [&levels](std::size_t keep) {
        while (levels.size() > keep) {
            ::close(levels.back().fd);
            levels.pop_back();
        }
    };
    QByteArray resolved;
    std::vector<QByteArray> pending = componentsOf(relative);
    std::reverse(pending.begin(), pending.end()); // the next component at the back
    int linksFollowed = 0;
    const auto fail = [&]() -> std::optional<FolderHandle::Found> {
        closeLevels(1);
        return std::nullopt;
    };

    while (!pending.empty()) {
        const QByteArray component = std::move(pending.back());
        pending.pop_back();
        if (component == "..") {
            if (levels.size() > 1)
                closeLevels(levels.size() - 1);
            resolved.truncate(levels.back().pathLength);
            continue;
        }
        const int folder = levels.back().fd;
        struct stat info {};
        if (::fstatat(folder, component.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return fail();
        if (S_ISLNK(info.st_mode)) {
            if (!followLinks || ++linksFollowed > kMaxLinksFollowed)
                return fail();
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t length =
                ::readlinkat(folder, component.constData(), target.data(), target.size());
            if (length <= 0 || length >= target.size())
                return fail();
            target.truncate(length);
            if (target.startsWith('/')) {
                closeLevels(1);
                resolved.clear();
            }
            std::vector<QByteArray> more = componentsOf(target);
            pending.insert(pending.end(), more.rbegin(), more.rend());
            continue;
        }
        if (!resolved.isEmpty())
            resolved.append('/');
        resolved.append(component);
        if (!pending.empty()) {
            // Something follows: this must be a folder to go on from.
            const int fd =
                S_ISDIR(info.st_mode) ? ::openat(folder, component.constData(), kFolderFlags) : -1;
            if (fd < 0)
                return fail();
            levels.push_back({fd, resolved.size()});
            continue;
        }
        FolderHandle::Found found;
        found.path = std::move(resolved);
        found.info = info;
        if (opening == Opening::open)
            openFound(folder, component.constData(), found);
        closeLevels(1);
        return found;
    }
    // Ended on a folder already open (or on the start folder itself, after "..").
    FolderHandle::Found found;
    found.path = std::move(resolved);
    if (levels.size() > 1) {
        found.fd = levels.back().fd;
        levels.pop_back();
    } else {
        found.fd = ::openat(start, ".", kFolderFlags);
    }
    if (found.fd < 0 || ::fstat(found.fd, &found.info) != 0)
        return fail();
    closeLevels(1);
    if (opening == Opening::none)
        closeIfOpen(std::exchange(found.fd, -1));
    return found;
}

#ifdef __linux__
// One lookup that refuses every link on the way and anything above the start folder
// (Linux 5.6). Nothing when the kernel cannot do it, and the lookup goes step by step.
enum class KernelLookup { opened, absent, linkOnTheWay, unavailable };

KernelLookup lookUpInOneCall(int start, const QByteArray &relative, FolderHandle::Found &found,
                             Opening opening)
{
    static std::atomic<bool> available{true};
    if (!available.load(std::memory_order_relaxed))
        return KernelLookup::unavailable;
    open_how how{};
    // O_PATH: the object is found and described, not opened for reading.
    how.flags = static_cast<quint64>(opening == Opening::open ? ReadOnlyFile::kOpenFlags
                                                              : O_PATH | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    const long fd = ::syscall(SYS_openat2, start, relative.constData(), &how, sizeof how);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return KernelLookup::absent;
        case ELOOP:
            return KernelLookup::linkOnTheWay;
        case ENOSYS:
        case EPERM: // a filter that forbids the call
            available.store(false, std::memory_order_relaxed);
            return KernelLookup::unavailable;
        default: // unreadable, a socket, ...: found, but the step-by-step lookup says what
            return KernelLookup::unavailable;
        }
    }
    if (::fstat(static_cast<int>(fd), &found.info) != 0) {
        ::close(static_cast<int>(fd));
        return KernelLookup::unavailable;
    }
    if (opening == Opening::none || (!S_ISREG(found.info.st_mode) && !S_ISDIR(found.info.st_mode)))
        ::close(static_cast<int>(fd)); // only located, or a FIFO or device: found, never read
    else
        found.fd = static_cast<int>(fd);
    found.path = relative;
    return KernelLookup::opened;
}
#endif

std::optional<FolderHandle::Found> lookUp(int start, QByteArrayView relative, bool followLinks,
                                          Opening opening = Opening::open)
{
    const auto clean = cleanRelativePath(relative);
    if (!clean && !followLinks)
        return std::nullopt; // ".." above the start folder
#ifdef __linux__
    if (clean && !clean->isEmpty()) {
        FolderHandle::Found found;
        switch (lookUpInOneCall(start, *clean, found, opening)) {
        case KernelLookup::opened:
            return found;
        case KernelLookup::absent:
            return std::nullopt;
        case KernelLookup::linkOnTheWay:
            if (!followLinks)
                return std::nullopt;
            break;
        case KernelLookup::unavailable:
            break;
        }
    }
#endif
    return lookUpStepByStep(start, relative, followLinks, opening);
}

} // namespace

std::optional<QByteArray> cleanRelativePath(QByteArrayView relative)
{
    QByteArray clean;
    for (const QByteArray &component : componentsOf(relative)) {
        if (component != "..") {
            if (!clean.isEmpty())
                clean.append('/');
            clean.append(component);
            continue;
        }
        if (clean.isEmpty())
            return std::nullopt;
        clean.truncate(std::max<qsizetype>(clean.lastIndexOf('/'), 0));
    }
    return clean;
}

std::optional<FolderHandle> FolderHandle::open(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return FolderHandle(fd);
}

FolderHandle &FolderHandle::operator=(FolderHandle &&other) noexcept
{
    if (this != &other) {
        closeIfOpen(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

FolderHandle::~FolderHandle() { closeIfOpen(m_fd); }

FolderHandle::Found::Found(Found &&other) noexcept
    : path(std::move(other.path)), info(other.info), fd(other.fd)
{
    other.fd = -1;
}

FolderHandle::Found &FolderHandle::Found::operator=(Found &&other) noexcept
{
    if (this != &other) {
        closeIfOpen(fd);
        path = std::move(other.path);
        info = other.info;
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

FolderHandle::Found::~Found() { closeIfOpen(fd); }

std::optional<FolderHandle> FolderHandle::Found::adoptFolder()
{
    if (fd < 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return FolderHandle(std::exchange(fd, -1));
}

std::optional<ReadOnlyFile> FolderHandle::Found::adoptFile()
{
    if (fd < 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return ReadOnlyFile::adopt(std::exchange(fd, -1), info);
}

std::optional<FolderHandle::Found> FolderHandle::find(QByteArrayView relative) const
{
    return lookUp(m_fd, relative, true);
}

std::optional<FolderHandle::Found> FolderHandle::locate(QByteArrayView relative) const
{
    return lookUp(m_fd, relative, true, Opening::none);
}

std::optional<FolderHandle::Found> FolderHandle::findLinkFree(QByteArrayView relative) const
{
    return lookUp(m_fd, relative, false);
}

} // namespace archvane::fs
