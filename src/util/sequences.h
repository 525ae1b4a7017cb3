// Terminal control sequences that every part of the screen shares.
#pragma once

#include <string>
#include <string_view>

namespace imglook {

// The cursor home and the screen erased.
inline constexpr std::string_view kClearTerminal = "\x1b[H\x1b[2J";

// Moves the cursor to row, column (each counted from 0).
inline std::string CursorTo(int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace imglook
