// Tables whose rows carry a name that a setting gives: finding a row by its
// name, and all the names for --help.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace imglook {

// The field of the row named name; nothing when no row has that name.
template <typename Table, typename Row, typename Value>
constexpr std::optional<Value> RowNamed(const Table& table, std::string_view name,
                                        Value Row::*field) {
    for (const Row& row : table) {
        if (row.name == name) return row.*field;
    }
    return std::nullopt;
}

namespace detail {

template <const auto& kTable>
constexpr size_t JoinedNamesLength() {
    size_t length = 0;
    for (const auto& row : kTable) length += row.name.size() + 1;
    return length - 1;
}

template <const auto& kTable>
inline constexpr auto kJoinedNameChars = [] {
    std::array<char, JoinedNamesLength<kTable>()> text{};
    size_t at = 0;
    for (const auto& row : kTable) {
        if (at > 0) text[at++] = '|';
        for (const char c : row.name) text[at++] = c;
    }
    return text;
}();

}  // namespace detail

// Every row's name in the table's order, separated by '|'.
template <const auto& kTable>
inline constexpr std::string_view kJoinedNames{detail::kJoinedNameChars<kTable>.data(),
                                               detail::kJoinedNameChars<kTable>.size()};

}  // namespace imglook
