// The picture as every form gets it: the emulated screen's colour indexes and
// palette, and one drawing of it (where it goes and in which colours).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "render/terminal_colours.h"
#include "util/byte_sink.h"
#include "util/rgb.h"

namespace imglook {

struct PngFunctions;

// The emulated screen as it stands, the mode's size: a colour index a pixel
// and the colours of the mode's indexes (16 or 256), or in direct colour red,
// green and blue a pixel.
struct ScreenPicture {
    int width = 640;
    int height = 0;
    std::vector<uint8_t> indexes;  // row after row; empty in direct colour
    int colours = 16;              // how many of the palette's entries the mode has
    std::array<Rgb, 256> palette{};
    std::vector<uint8_t> rgb;  // direct colour: 3 bytes a pixel, row after row; else empty
};

inline bool DirectColour(const ScreenPicture& picture) {
    return picture.indexes.empty() && !picture.rgb.empty();
}

// The picture in colour indexes: itself when it has them; a direct-colour
// picture with each pixel in the nearest of 252 fixed colours (6 levels of
// red, 7 of green, 6 of blue), for the forms that send indexed colours.
ScreenPicture InIndexedColours(const ScreenPicture& picture);

// Where the picture goes on the terminal: its top-left cell (from 0), its size
// in cells and in pixels.
struct PictureBox {
    int column = 0, row = 0;
    int columns = 1, rows = 1;
    int pixelWidth = 1, pixelHeight = 1;
};

struct KeptCellMatch;
struct KeptSixelColours;

// One drawing of the picture, as every form's draw routine gets it: the
// picture, its box, the terminal's cell size and, for symbols, the colours.
struct PictureDrawing {
    const ScreenPicture* picture = nullptr;
    PictureBox box;
    int cellWidth = 1, cellHeight = 1;
    SymbolColours colours = SymbolColours::Indexed16;
    SymbolGlyphs glyphs = SymbolGlyphs::Quadrants;
    // The Linux console's 16 colours as it shows them; null for VGA's.
    const std::array<Rgb, 16>* consoleColours = nullptr;
    // The sixel colour registers the terminal says it has; 0 when it did not.
    int sixelRegisters = 0;
    // The picture as a PNG, kept by the caller while the picture stands:
    // made by the first drawing that needs it, taken as it is by the next
    // (a redraw after a resize). Null: made for each drawing.
    std::vector<uint8_t>* png = nullptr;
    // libpng's functions, for the forms that send a PNG; null when the
    // library could not be loaded, and then they draw nothing.
    const PngFunctions* libpng = nullptr;
    // Where a form that makes its picture piece by piece (sixel, band by
    // band) hands each piece on as it is made, so that the terminal takes it
    // while the rest are made; what the form returns comes after them. Null:
    // the form returns the whole picture.
    ByteSink sink = nullptr;
    // The symbols' matching of the terminal's colours, kept by the caller
    // from one drawing to the next (render/symbols.h). Null: made for each
    // drawing.
    KeptCellMatch* cellMatch = nullptr;
    // The sixel colours, kept by the caller while the picture stands
    // (render/sixel_palette.h). Null: made for each drawing.
    KeptSixelColours* sixelColours = nullptr;
};

}  // namespace imglook
