// How IMGLOOK_MODE chooses the mode that shows a file, one row a choice.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/util/named_rows.h"

namespace imglook {

enum class ModeChoice : uint8_t {
    Header,   // the header's vertical resolution names the mode; other values are refused
    Mode350,  // 640x350 for every file
    Mode480,  // 640x480 for every file
    Fit,      // as the header names it, else by the picture's height
};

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
