// The picture as every form gets it: the emulated screen's colour indexes and
// palette, and one drawing of it (where it goes and in which colours).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/screen/forms/terminal_colours.h"
#include "platform/util/rgb.h"

namespace imglook {

// The emulated screen as it stands: colour indexes 640 to a row, and the
// colours they show.
struct IndexedPicture16 {
    int width = 640;
    int height = 0;
    std::vector<uint8_t> indexes;
    std::array<Rgb, 16> palette{};
};

// Where the picture goes on the terminal: its top-left cell (from 0), its size
// in cells and in pixels.
struct PictureBox {
    int column = 0, row = 0;
    int columns = 1, rows = 1;
    int pixelWidth = 1, pixelHeight = 1;
};

// One drawing of the picture, as every form's draw routine gets it: the
// picture, its box, the terminal's cell size and, for symbols, the colours.
struct PictureDrawing {
    const IndexedPicture16* picture = nullptr;
    PictureBox box;
    int cellWidth = 1, cellHeight = 1;
    SymbolColours colours = SymbolColours::Indexed16;
    SymbolGlyphs glyphs = SymbolGlyphs::Quadrants;
};

}  // namespace imglook
