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

// O_NOFOLLOW makes the open fail if a folder was swapped for a link after fstatat described it.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kMaxLinksFollowed = 40;

// Whether a lookup opens what it finds or only says where it is.
enum class Opening { open, none };

std::atomic<PathLookup> chosenLookup{PathLookup::fastest};

// Splits at slashes and drops empty and "." parts but keeps "..": "/a//./b/" gives a and b. A
// leading slash therefore has no effect, and a trailing one does not demand a folder.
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
    UniqueFd fd(::openat(folder, name, flags));
    if (fd && ::fstat(fd.get(), &found.info) == 0)
        found.fd = std::move(fd);
}

// The lookup component by component, every folder opened from the one before: links are
// read (readlinkat) and followed inside the start folder, or refused.
std::optional<FolderHandle::Found> lookUpStepByStep(int start, QByteArrayView relative,
                                                    bool followLinks, Opening opening)
{
    // The folders opened below start on the way, the innermost at the back.
    struct Level {
        UniqueFd fd;
        qsizetype pathLength; // of the resolved path up to and including this folder
    };
    std::vector<Level> levels;
    const auto current = [&] { return levels.empty() ? start : levels.back().fd.get(); };
    QByteArray resolved;
    std::vector<QByteArray> pending = componentsOf(relative);
    std::reverse(pending.begin(), pending.end()); // the next component at the back
    int linksFollowed = 0;

    while (!pending.empty()) {
        const QByteArray component = std::move(pending.back());
        pending.pop_back();
        if (component == "..") {
            if (!levels.empty())
                levels.pop_back();
            resolved.truncate(levels.empty() ? 0 : levels.back().pathLength);
            continue;
        }
        const int folder = current();
        struct stat info {};
        if (::fstatat(folder, component.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        if (S_ISLNK(info.st_mode)) {
            if (!followLinks || ++linksFollowed > kMaxLinksFollowed)
                return std::nullopt;
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t length =
                ::readlinkat(folder, component.constData(), target.data(), target.size());
            if (length <= 0 || length >= target.size())
                return std::nullopt;
            target.truncate(length);
            if (target.startsWith('/')) {
                levels.clear();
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
            UniqueFd fd(
                S_ISDIR(info.st_mode) ? ::openat(folder, component.constData(), kFolderFlags) : -1);
            if (!fd)
                return std::nullopt;
            levels.push_back({std::move(fd), resolved.size()});
            continue;
        }
        FolderHandle::Found found;
        found.path = std::move(resolved);
        found.info = info;
        if (opening == Opening::open)
            openFound(folder, component.constData(), found);
        return found;
    }
    // Ended on a folder already open (or on the start folder itself, after "..").
    FolderHandle::Found found;
    found.path = std::move(resolved);
    found.fd =
        levels.empty() ? UniqueFd(::openat(start, ".", kFolderFlags)) : std::move(levels.back().fd);
    if (!found.fd || ::fstat(found.fd.get(), &found.info) != 0)
        return std::nullopt;
    if (opening == Opening::none)
        found.fd.reset();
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
    if (!available.load(std::memory_order_relaxed) ||
        chosenLookup.load(std::memory_order_relaxed) == PathLookup::stepByStep)
        return KernelLookup::unavailable;
    open_how how{};
    // O_PATH: the object is found and described, not opened for reading.
    how.flags = static_cast<quint64>(opening == Opening::open ? ReadOnlyFile::kOpenFlags
                                                              : O_PATH | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    UniqueFd fd(
        static_cast<int>(::syscall(SYS_openat2, start, relative.constData(), &how, sizeof how)));
    if (!fd) {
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
    if (::fstat(fd.get(), &found.info) != 0)
        return KernelLookup::unavailable;
    // Only located, or a FIFO or device: found, never read (closed here).
    if (opening == Opening::open && (S_ISREG(found.info.st_mode) || S_ISDIR(found.info.st_mode)))
        found.fd = std::move(fd);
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

void setPathLookup(PathLookup lookup) { chosenLookup.store(lookup, std::memory_order_relaxed); }

// Works on the text alone, without looking at the disk. "a/b/../c" grows to "a/b", is cut to "a"
// and ends as "a/c"; "a/.." gives an empty path, while "a/../.." gives nothing because it would
// leave the start.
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
    UniqueFd fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    return FolderHandle(std::move(fd));
}

std::optional<FolderHandle> FolderHandle::Found::adoptFolder()
{
    if (!fd || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return FolderHandle(std::move(fd));
}

std::optional<ReadOnlyFile> FolderHandle::Found::adoptFile()
{
    if (!fd || !S_ISREG(info.st_mode))
        return std::nullopt;
    return ReadOnlyFile::adopt(std::move(fd), info);
}

std::optional<FolderHandle::Found> FolderHandle::find(QByteArrayView relative) const
{
    return lookUp(m_fd.get(), relative, true);
}

std::optional<FolderHandle::Found> FolderHandle::locate(QByteArrayView relative) const
{
    return lookUp(m_fd.get(), relative, true, Opening::none);
}

std::optional<FolderHandle::Found> FolderHandle::findLinkFree(QByteArrayView relative) const
{
    return lookUp(m_fd.get(), relative, false);
}

} // namespace archvane::fs
