// The picture in half and quadrant block symbols, which every terminal that
// shows UTF-8 and colour can draw: first the cells (which symbol, which two
// colours), then the bytes that print them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/forms/indexed_picture.h"

namespace imglook {

// One cell: the quadrants it shows in the foreground colour (bit 0 upper
// left, 1 upper right, 2 lower left, 3 lower right; always clear, the lower
// right quadrant being in the background), and the two colours as sent: the
// RGB value (0xRRGGBB) in true colour, else the colour's index. A cell of one
// colour is 0, a space, with both colours that one.
struct BlockCell {
    uint8_t quadrants = 0;
    uint32_t foreground = 0, background = 0;
};

// The cells of a box, row after row.
struct BlockCells {
    int columns = 0, rows = 0;
    std::vector<BlockCell> cells;
};

// The picture in columns x rows cells: each cell shows the two colours, and
// the split between them, nearest the mean colours of the four quarters of
// the picture it covers.
BlockCells ComputeBlockCells(const IndexedPicture16& picture, int columns, int rows,
                             SymbolColours colours);

// The cells as terminal bytes, each row placed at its cell from (row,
// column); colours are sent only when they change, and a cell is printed the
// other way round (its symbol's complement with the colours swapped, or a
// full block for a space) where that sends fewer. Ends with the colours reset.
std::string PrintBlockCells(const BlockCells& cells, int row, int column, SymbolColours colours);

// The picture's cells in the box, printed.
std::string SymbolsImage(const IndexedPicture16& picture, const PictureBox& box,
                         SymbolColours colours);

// The display forms' draw routine.
std::string DrawSymbols(const PictureDrawing& drawing);

}  // namespace imglook
