// What a terminal shows for a stream of block symbols, cell by cell, and how
// near that is to the picture: for the symbol renderer's tests and benchmark.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pcx_writer.h"
#include "render/indexed_picture.h"

namespace imglook {

struct SymbolCell {
    bool written = false;
    bool block = false;  // a space or a block symbol
    // The share of each quadrant in the foreground colour: upper left, upper
    // right, lower left, lower right.
    std::array<double, 4> share{};
    Rgb foreground{229, 229, 229}, background{0, 0, 0};
};

struct SymbolScreen {
    int columns = 0, rows = 0;
    std::vector<SymbolCell> cells;
    int outside = 0;  // symbols written past the last column or row
};

// Plays the stream on a blank screen of columns x rows cells: cursor
// placement, colours (16, 256 and true colour, as TerminalColour shows the
// indexed ones) and symbols.
SymbolScreen PlaySymbols(std::string_view stream, int columns, int rows);

// The colour a cell shows on average, and in one quadrant (0 to 3).
Rgb MeanShown(const SymbolCell& cell);
Rgb QuadrantShown(const SymbolCell& cell, int quadrant);

// The mean colour of the picture's pixels x0 to x1 - 1 across, y0 to y1 - 1
// down (at least one each way).
Rgb Average(const ScreenPicture& p, int x0, int x1, int y0, int y1);

// The mean distance in RGB between each cell of the box as shown and the
// picture averaged over the same cell; with quadrants, between each quarter
// cell and the picture averaged over that quarter.
double MeanCellError(const SymbolScreen& screen, const PictureBox& box,
                     const ScreenPicture& picture, bool quadrants = false);

// The mean difference in hue, in degrees, between each cell of the box as
// shown and the picture averaged over it, over the cells whose colour is no
// grey (CIELAB chroma 10 or more); a grey shown for such a colour counts as
// 90 degrees.
double MeanHueError(const SymbolScreen& screen, const PictureBox& box,
                    const ScreenPicture& picture);

// A picture of the writer's with the colours of a 48-byte colour map.
ScreenPicture WithColours(const IndexedPicture& picture, const std::array<uint8_t, 48>& map);

// The screens of the modes of many colours, for the forms' tests and
// benchmark: 320x200 of 256 colours in blocks of 20x12 pixels, one a colour;
// 640x480 in direct colour, smooth shades with a pattern in blue.
ScreenPicture Blocks256();
ScreenPicture ShadesDirect();

// A photograph's kind of picture in direct colour: smooth shades with noise
// in every channel, far more than 256 colours, a grey ramp along the top
// sixth.
ScreenPicture PhotoDirect(int width = 320, int height = 240);

}  // namespace imglook
