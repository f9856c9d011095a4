#pragma once

#include "platform/result.h"

#include <utility>

namespace archvane {

// The owner of one open file descriptor, closed when the owner goes away: every descriptor
// the program opens is held by one of these (or by a handle built on it), so no path out of
// a function leaks one.
class UniqueFd {
public:
    UniqueFd() = default;
    // Takes over fd; a negative one (a failed open) holds nothing.
    explicit UniqueFd(int fd) noexcept : m_fd(fd < 0 ? -1 : fd) {}
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    explicit operator bool() const { return isOpen(); }

    // Hands the descriptor over to the caller, who closes it.
    [[nodiscard]] int release() { return std::exchange(m_fd, -1); }
    // Closes what is held (a failing close is of no account for a descriptor only read, or
    // whose writes were already checked) and takes over fd.
    void reset(int fd = -1) noexcept;
    // Closes now and says whether that worked: after writes, where a failing close can mean
    // that the data did not arrive.
    Result<void> close();

private:
    int m_fd = -1;
};

} // namespace archvane
