// The names IMGLOOK_MODE gives the mode choices, one row a choice.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/machine/mode_choice.h"
#include "util/named_rows.h"

namespace imglook {

struct ModeChoiceRow {
    ModeChoice choice;
    std::string_view name;  // the value of IMGLOOK_MODE
};

inline constexpr std::array<ModeChoiceRow, 4> kModeChoices{{
    {ModeChoice::Header, "header"},
    {ModeChoice::Mode350, "350"},
    {ModeChoice::Mode480, "480"},
    {ModeChoice::Fit, "fit"},
}};

// The choice named by IMGLOOK_MODE (the empty value is header); nothing for an
// unknown name.
constexpr std::optional<ModeChoice> ModeChoiceNamed(std::string_view name) {
    if (name.empty()) return ModeChoice::Header;
    return RowNamed(kModeChoices, name, &ModeChoiceRow::choice);
}

// Every choice's name in the table's order, separated by '|'.
inline constexpr std::string_view kModeChoiceValues = kJoinedNames<kModeChoices>;

}  // namespace imglook
