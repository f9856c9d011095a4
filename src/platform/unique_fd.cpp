/*
 * Closes the descriptor that a UniqueFd holds, either ignoring the result or reporting it.
 */
#include "platform/unique_fd.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace archvane {

void UniqueFd::reset(int fd) noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd < 0 ? -1 : fd;
}

Result<void> UniqueFd::close()
{
    // Released first, so the destructor doesn't close the same number again, even after a failure.
    // Holding nothing counts as success.
    if (const int fd = release(); fd >= 0 && ::close(fd) != 0)
        return Error{QString::fromLocal8Bit(std::strerror(errno))};
    return {};
}

} // namespace archvane
