#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <concepts>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace archvane {

// How a value type marks "none" with a state it never has as a present value, so that an
// optional of it needs no flag of its own (a record of many optional fields stays small).
template <typename T> struct AbsentState;

// None is the null text; a present empty text is QString's empty-but-not-null one.
template <> struct AbsentState<QString> {
    static QString absent() { return {}; }
    static bool isAbsent(const QString &text) { return text.isNull(); }
    static QString present(QString text)
    {
        return text.isNull() ? QString(QLatin1StringView("")) : std::move(text);
    }
};

// None is the invalid date: an invalid date names no time, so it is stored as none.
template <> struct AbsentState<QDateTime> {
    static QDateTime absent() { return {}; }
    static bool isAbsent(const QDateTime &date) { return !date.isValid(); }
    static QDateTime present(QDateTime date) { return date; }
};

// None is the least value, which no size or count takes.
template <> struct AbsentState<qint64> {
    static constexpr qint64 absent() { return std::numeric_limits<qint64>::min(); }
    static constexpr bool isAbsent(qint64 value) { return value == absent(); }
    static constexpr qint64 present(qint64 value) { return value; }
};

// The value itself, none marked by its AbsentState.
template <typename T> class InlineValue {
    using State = AbsentState<T>;

public:
    bool isAbsent() const { return State::isAbsent(m_value); }
    const T &get() const { return m_value; }
    void set(T value) { m_value = State::present(std::move(value)); }
    void reset() { m_value = State::absent(); }

private:
    T m_value = State::absent();
};

// std::optional's interface in the size of its storage alone: the value itself (InlineValue)
// or a handle of it (SharedTextStorage). Read-only access to the value: a change goes
// through assignment, so a present value never turns absent by a change made through the
// reference (clearing a text).
template <typename T, typename Storage = InlineValue<T>> class CompactOptional {
public:
    using value_type = T;

    CompactOptional() = default;
    CompactOptional(std::nullopt_t) {}
    template <typename U = T>
    requires(std::convertible_to<U, T> && !std::same_as<std::remove_cvref_t<U>, CompactOptional> &&
             !std::same_as<std::remove_cvref_t<U>, std::nullopt_t> &&
             !std::same_as<std::remove_cvref_t<U>, std::optional<T>>) CompactOptional(U &&value)
    {
        m_storage.set(T(std::forward<U>(value)));
    }
    CompactOptional(const std::optional<T> &value)
    {
        if (value)
            m_storage.set(*value);
    }
    // A value the storage made itself (a shared one).
    explicit CompactOptional(Storage storage) : m_storage(std::move(storage)) {}

    bool has_value() const { return !m_storage.isAbsent(); }
    explicit operator bool() const { return has_value(); }
    const T &operator*() const { return m_storage.get(); }
    const T *operator->() const { return &m_storage.get(); }
    const T &value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return m_storage.get();
    }
    template <typename U> T value_or(U &&fallback) const
    {
        return has_value() ? m_storage.get() : T(std::forward<U>(fallback));
    }
    void reset() { m_storage.reset(); }

    operator std::optional<T>() const
    {
        return has_value() ? std::optional<T>(m_storage.get()) : std::nullopt;
    }

    // Like std::optional: none equals none only (an absent text is not an empty one).
    friend bool operator==(const CompactOptional &a, const CompactOptional &b)
    {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }
    // Spelled out, so that std::optional's own comparison templates are not taken for it.
    friend bool operator==(const CompactOptional &a, const std::optional<T> &b)
    {
        return a == CompactOptional(b);
    }
    template <typename U>
    requires(!std::same_as<U, CompactOptional> && !std::same_as<U, std::optional<T>> &&
             !std::same_as<U, std::nullopt_t> && std::convertible_to<const U &, T> &&
             std::equality_comparable_with<T, U>) friend bool
    operator==(const CompactOptional &a, const U &b)
    {
        return a.has_value() && *a == b;
    }

private:
    Storage m_storage;
};

static_assert(sizeof(CompactOptional<QString>) == sizeof(QString));
static_assert(sizeof(CompactOptional<QDateTime>) == sizeof(QDateTime));

template <typename T, typename Storage>
size_t qHash(const CompactOptional<T, Storage> &value, size_t seed = 0)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace archvane

// Each moves by its bytes exactly when what it holds does.
template <typename T>
class QTypeInfo<archvane::InlineValue<T>> : public QTypeInfoMerger<archvane::InlineValue<T>, T> {
};
template <typename T, typename Storage>
class QTypeInfo<archvane::CompactOptional<T, Storage>>
    : public QTypeInfoMerger<archvane::CompactOptional<T, Storage>, Storage> {
};
