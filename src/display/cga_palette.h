// The CGA's palette information in a PCX header, for a file of the CGA's
// 4-colour (2 bits in 1 plane) or 2-colour (1 bit in 1 plane) layout: the
// colour select register's colour in the high four bits of the colour map's
// first byte (header byte 16), and in its fourth byte (header byte 19) bit 7
// the colour burst off (1), bit 6 the palette (0 green, red, brown; 1 cyan,
// magenta, white) and bit 5 the intensity.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "display/pixel_layout.h"
#include "pcx/pcx_header.h"

namespace imglook {

// The CGA's colour numbers (0 to 15) of a file's colour indexes.
struct CgaColours {
    std::array<uint8_t, 4> numbers{};
    int count = 0;
};

// Whether the layout is one of the CGA's own: 2 bits in 1 plane, 1 bit in 1.
bool CgaLayout(PixelLayout layout);

// The colours that the header's CGA palette information names, when it holds
// that rather than red, green and blue: of the bytes that the layout's colour
// map would fill (4 or 2 entries), none has a bit set but the register's
// colour in byte 16 and the three bits of byte 19, and a 2-colour file names
// a colour other than black. Index 0 of a 4-colour file shows the register's
// colour (the background), 1 to 3 its palette: green, red, brown; cyan,
// magenta, light grey; or with the colour burst off cyan, red, light grey;
// each the light one with the intensity. A 2-colour file shows black and the
// register's colour.
std::optional<CgaColours> CgaPaletteInfo(const PcxHeader& header, PixelLayout layout);

}  // namespace imglook
