// A cell's size in pixels: what IMGLOOK_CELL says, and the order in which the
// terminal's own word, the usual cell of a known terminal and a fallback
// settle it.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace imglook {

// IMGLOOK_CELL: a cell in pixels (10x23), or its shape alone (1:2.3, width
// to height), which then takes its height from the terminal. Both 0: not set.
struct CellSetting {
    double width = 0, height = 0;
    bool shapeOnly = false;
};

// The setting that text gives: empty for none; nothing when it is no cell
// size (not two positive numbers, a cell larger than 512 pixels, or a shape
// wider than tall by more than 2 or taller by more than 8).
std::optional<CellSetting> CellSettingNamed(std::string_view text);

// When nothing tells a cell's size: about 1:2.25, as the common fonts have it.
inline constexpr std::pair<int, int> kFallbackCell{8, 18};

// The cell's size: the setting when it gives pixels; else told, the
// terminal's own word (its window size or its replies; 0x0 when none); else
// usual, a known terminal's usual cell (0x0 when none); else the fallback. A
// setting of a shape alone keeps the height and sets the width by it.
std::pair<int, int> SettledCell(const CellSetting& setting, std::pair<int, int> told,
                                std::pair<int, int> usual);

// A cell's pixels from the window's size in pixels over its size in cells,
// kept across resizes: the smaller of what was known (0x0: nothing) and the
// new measure, in each direction. A window is its cells and some slack (a
// size that is no whole number of cells, a border), which only ever makes
// the quotient larger than the cell: a window shrunk to 8 rows with 9
// pixels to spare gave 14 pixels for cells of 13, and a picture drawn in
// bands that then ran into the last row scrolled the screen.
std::pair<int, int> KeptCell(std::pair<int, int> known, std::pair<int, int> measured);

}  // namespace imglook
