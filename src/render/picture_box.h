// Where the picture goes on the terminal: the largest 4:3 box that fits it.
#pragma once

#include "render/indexed_picture.h"

namespace imglook {

// What is known of the terminal's screen: its size in cells, a cell's size in
// pixels, and the largest graphic it shows (0 when it did not say).
struct TerminalGeometry {
    int columns = 80, rows = 24;
    int cellWidth = 8, cellHeight = 16;
    int maxGraphicWidth = 0, maxGraphicHeight = 0;
    bool operator==(const TerminalGeometry&) const = default;
};

// More than this shows nothing more of a 640-pixel-wide picture: 4 pixels, or
// one cell (four quadrants), for each of its pixels.
inline constexpr int kMostBoxPixelWidth = 4 * 640;
inline constexpr int kMostBoxColumns = 640, kMostBoxRows = 480;

// The largest 4:3 box that fits the terminal (and its largest graphic), centred,
// within the limits above. A form drawn in bands of bandHeight pixels (sixel:
// 6; 0 for the others) leaves the text cursor on the row below the picture, so
// there the box keeps clear of the bottom row, its bands rounded up fit the rows
// it covers, and nothing scrolls.
PictureBox FitPicture(const TerminalGeometry& terminal, int bandHeight);

}  // namespace imglook
