#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace archvane {

// A failure that travels as a value: a message for whoever reports it.
struct Error {
    QString message;
    bool operator==(const Error &) const = default;
};

// A value or the error that prevented it (the small subset of std::expected we need).
template <typename T> class Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<T>(m_state); }
    T &value() & { return std::get<T>(m_state); }
    T &&value() && { return std::get<T>(std::move(m_state)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }

    const Error &error() const { return std::get<Error>(m_state); }

private:
    std::variant<T, Error> m_state;
};

} // namespace archvane
