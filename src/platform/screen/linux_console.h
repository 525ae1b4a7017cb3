// What the Linux console shows: which block symbols its font has (from its
// map of Unicode characters to the font's glyphs), and its 16 colours.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "util/rgb.h"

namespace imglook {

// One entry of the console's map: a character and the glyph that shows it.
struct ConsoleGlyph {
    uint16_t character = 0;
    uint16_t glyph = 0;
};

// Whether the map holds the full block and the four half blocks
// (U+2580, U+2584, U+2588, U+258C, U+2590).
bool HasHalfBlocks(std::span<const ConsoleGlyph> map);

// Whether the console at fd has them; true when fd is no console whose map
// can be read (a terminal that only calls itself linux, over ssh), as the
// console's usual fonts have them.
bool ConsoleHasHalfBlocks(int fd);

// The console's 16 colours, as it shows them now (a user's setvtrgb too);
// nothing when fd is no console whose colours can be read.
std::optional<std::array<Rgb, 16>> ConsoleColourMap(int fd);

}  // namespace imglook
