// The exact indexed picture in the forms a terminal can show: kitty graphics,
// iTerm2 inline images, sixel, and Unicode block symbols.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// What is known of the terminal's screen: its size in cells, a cell's size in
// pixels, and the largest graphic it shows (0 when it did not say).
struct TerminalGeometry {
    int columns = 80, rows = 24;
    int cellWidth = 8, cellHeight = 16;
    int maxGraphicWidth = 0, maxGraphicHeight = 0;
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

enum class SymbolColours : uint8_t { TrueColour, Indexed256, Indexed16 };

// A 4-bit indexed PNG of the picture.
std::vector<uint8_t> IndexedPng(const IndexedPicture16& picture);

std::string Base64(const std::vector<uint8_t>& bytes);

// Kitty graphics: the PNG in chunks, placed at the cursor, scaled by the
// terminal to the box, beneath the text.
std::string KittyImage(const std::vector<uint8_t>& png, const PictureBox& box);

// Removes the kitty image again.
inline constexpr std::string_view kKittyDelete = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";

// iTerm2 inline image of the PNG, scaled by the terminal to the box.
std::string ItermImage(const std::vector<uint8_t>& png, const PictureBox& box);

// The picture scaled to the box's pixels with nearest neighbour.
std::vector<uint8_t> ScaleNearest(const IndexedPicture16& picture, int width, int height);

// Sixel of the picture at the box's pixel size, 16 colour registers.
std::string SixelImage(const IndexedPicture16& picture, const PictureBox& box);

// The picture in half and quadrant block symbols, each row placed at its
// cell: each cell shows the two colours, and the split between them, nearest
// the mean colours of the four quarters of the picture it covers. Colours are
// sent only when they change.
std::string SymbolsImage(const IndexedPicture16& picture, const PictureBox& box,
                         SymbolColours colours);

// Sets the background to black: colour 0 where only the 16 named colours are
// known (which some terminals show as their theme's dark grey), else the
// black of the 256-colour cube or true black; everything else plain.
std::string_view BlackBackground(SymbolColours colours);

// The colour that terminals show by default for a 256-colour index: xterm's
// 16 named colours, the 6x6x6 cube and the 24 greys.
Rgb TerminalColour(int index);

// One drawing of the picture, as every form's draw routine gets it: the
// picture, its box, the terminal's cell size and, for symbols, the colours.
struct PictureDrawing {
    const IndexedPicture16* picture = nullptr;
    PictureBox box;
    int cellWidth = 1, cellHeight = 1;
    SymbolColours colours = SymbolColours::Indexed16;
};

// The draw routines of the display forms' table.
// Loads the library that PNG pictures or sixel need; false when it cannot be
// loaded.
bool PngReady();
bool SixelReady();

std::string DrawKitty(const PictureDrawing& drawing);
std::string DrawIterm(const PictureDrawing& drawing);
std::string DrawSixel(const PictureDrawing& drawing);
std::string DrawSymbols(const PictureDrawing& drawing);

}  // namespace imglook
