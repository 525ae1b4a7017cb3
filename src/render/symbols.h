// The picture in half and quadrant block symbols, which every terminal that
// shows UTF-8 and colour can draw (or in the half blocks, or coloured spaces
// alone, where the terminal has no more): first the cells (which symbol,
// which two colours), then the bytes that print them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/cell_choice.h"
#include "render/colour_match.h"
#include "render/indexed_picture.h"

namespace imglook {

// One cell: the quadrants it shows in the foreground colour (bit 0 upper
// left, 1 upper right, 2 lower left, 3 lower right; clear, the lower right
// quadrant being in the background, unless the foreground's palette is not
// the background's, as at the Linux console), and the two colours as sent:
// the RGB value (0xRRGGBB) in true colour, else the colour's index. A cell of
// one colour is 0, a space, with both colours that one (or, at the Linux
// console, a bright colour's full block).
struct BlockCell {
    uint8_t quadrants = 0;
    uint32_t foreground = 0, background = 0;
};

// The cells of a box, row after row.
struct BlockCells {
    int columns = 0, rows = 0;
    std::vector<BlockCell> cells;
};

// The indexed colours' matching, kept by a caller from one drawing to the
// next for as long as the terminal's colours stand: the nearest colours found
// and the cells chosen by one drawing serve the next, whatever its picture or
// size, and a redraw finds its cells chosen already. Made anew when the
// colours differ from those it was made for.
struct KeptCellMatch {
    std::optional<CellMatch> match;
    SymbolColours colours = SymbolColours::TrueColour;
    ConsolePalettes console = ConsoleColours(kVgaColours);  // what the console's match points at
};

// The picture in columns x rows cells: each cell shows the two colours, and
// the split between them (one the glyphs draw), nearest the four quarters of
// the picture it covers; in the indexed colours nearest as the eye sees them,
// and nearest their mean too, so that a cell may mix two colours for one
// between them.
// consoleColours: the Linux console's colours, for SymbolColours::Console;
// kept: the matching to go on from, or null for one of this drawing's own.
BlockCells ComputeBlockCells(const ScreenPicture& picture, int columns, int rows,
                             SymbolColours colours, SymbolGlyphs glyphs = SymbolGlyphs::Quadrants,
                             const std::array<Rgb, 16>& consoleColours = kVgaColours,
                             KeptCellMatch* kept = nullptr);

// The cells as terminal bytes, each row placed at its cell from (row,
// column); colours are sent only when they change, a cell of one colour is a
// space in its background colour (no glyph's edge can show), and a cell of
// two is printed the other way round (its symbol's complement with the
// colours swapped) where that sends fewer. Ends with the colours reset.
std::string PrintBlockCells(const BlockCells& cells, int row, int column, SymbolColours colours,
                            SymbolGlyphs glyphs = SymbolGlyphs::Quadrants);

// The picture's cells in the box, printed.
std::string SymbolsImage(const ScreenPicture& picture, const PictureBox& box, SymbolColours colours,
                         SymbolGlyphs glyphs = SymbolGlyphs::Quadrants,
                         const std::array<Rgb, 16>& consoleColours = kVgaColours,
                         KeptCellMatch* kept = nullptr);

// The display forms' draw routine.
std::string DrawSymbols(const PictureDrawing& drawing);

}  // namespace imglook
