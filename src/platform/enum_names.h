#pragma once

#include <QAnyStringView>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace archvane {

// A fixed table of enumeration cases and their serialised names, in case order.
template <typename Enum, size_t N> struct EnumNames {
    std::array<std::pair<Enum, const char *>, N> entries;

    QString nameOf(Enum value) const
    {
        for (const auto &[candidate, name] : entries) {
            if (candidate == value)
                return QString::fromLatin1(name);
        }
        return {};
    }

    // Any form of text: a name read as UTF-8 is looked up without converting it first.
    std::optional<Enum> valueOf(QAnyStringView text) const
    {
        for (const auto &[value, name] : entries) {
            if (QAnyStringView::equal(text, QLatin1StringView(name)))
                return value;
        }
        return std::nullopt;
    }

    QList<Enum> all() const
    {
        QList<Enum> values;
        for (const auto &entry : entries)
            values.append(entry.first);
        return values;
    }
};

template <typename Enum, typename... Entries> constexpr auto makeEnumNames(Entries... entries)
{
    return EnumNames<Enum, sizeof...(Entries)>{{{entries...}}};
}

} // namespace archvane
