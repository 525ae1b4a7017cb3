// The colours a terminal shows for its colour codes, and what it can show:
// how many colours, which glyphs (colour_match.h chooses among them).
#pragma once

#include <cstdint>
#include <string_view>

#include "util/rgb.h"

namespace imglook {

// How many colours the terminal takes: any RGB value, the 256-colour
// palette, the 16 named colours, or the Linux console's (16 foregrounds, the
// bright ones by bold, and 8 backgrounds).
enum class SymbolColours : uint8_t { TrueColour, Indexed256, Indexed16, Console };

// Which glyphs draw the symbols' cells: the quadrant block symbols, the half
// blocks alone (the Linux console's fonts), or coloured spaces alone (a
// terminal that does not take UTF-8).
enum class SymbolGlyphs : uint8_t { Quadrants, Halves, Spaces };

// The colour that terminals show by default for a 256-colour index: xterm's
// 16 named colours, the 6x6x6 cube and the 24 greys.
Rgb TerminalColour(int index);

// Sets the background to black: colour 0 where only the 16 named colours are
// known (which some terminals show as their theme's dark grey), else the
// black of the 256-colour cube or true black; everything else plain.
std::string_view BlackBackground(SymbolColours colours);

}  // namespace imglook
