// The colours a terminal shows for its colour codes, and the code nearest a
// colour among the 16 named colours or the 256 of the indexed palette.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/util/rgb.h"

namespace imglook {

// How many colours the terminal takes: any RGB value, the 256-colour
// palette, or the 16 named colours.
enum class SymbolColours : uint8_t { TrueColour, Indexed256, Indexed16 };

// The colour that terminals show by default for a 256-colour index: xterm's
// 16 named colours, the 6x6x6 cube and the 24 greys.
Rgb TerminalColour(int index);

// The nearest of the 16 named colours by lightness and hue, chromatic colours
// among the chromatic ones and greys among the greys.
uint8_t Nearest16(const Rgb& c);

// The nearest colour of the 6x6x6 cube and the 24 greys; the first 16 are
// left out, since terminals let users change them.
uint8_t Nearest256(const Rgb& c);

// Sets the background to black: colour 0 where only the 16 named colours are
// known (which some terminals show as their theme's dark grey), else the
// black of the 256-colour cube or true black; everything else plain.
std::string_view BlackBackground(SymbolColours colours);

}  // namespace imglook
