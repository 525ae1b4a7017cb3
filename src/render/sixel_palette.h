// The colours of a sixel picture within the colour registers the terminal
// has: the picture's own colours where there are registers enough for them,
// else the nearest of a palette made from the picture.
#pragma once

#include <cstdint>
#include <vector>

#include "render/indexed_picture.h"
#include "util/rgb.h"

namespace imglook {

// The most registers one sixel picture defines, whatever the terminal has.
inline constexpr int kMostSixelRegisters = 256;

// A picture in at most a terminal's registers: a palette index a pixel and
// the palette.
struct SixelColours {
    // Row after row; empty where the picture's own indexes serve as they are.
    std::vector<uint8_t> indexes;
    std::vector<Rgb> palette;
};

// The picture's colours in at most `registers` registers (0, unknown, or more
// than kMostSixelRegisters: that many). An indexed picture that shows no more
// colours than that keeps every pixel as it is (indexes of one colour share
// a register); a direct-colour one with no more colours than that keeps its
// colours too. Otherwise each pixel takes the nearest colour of a palette of
// `registers` colours made from the picture's own, without dithering. Pure.
SixelColours SixelColoursOf(const ScreenPicture& picture, int registers);

// A picture's sixel colours, kept by a caller from one drawing to the next
// for as long as the picture stands, so that a redraw (after a resize) does
// not make its palette again; made anew for other registers.
struct KeptSixelColours {
    bool made = false;
    int registers = 0;
    SixelColours colours;
};

// The picture's colours as SixelColoursOf gives them: those kept when they
// were made for these registers, else made and kept.
const SixelColours& KeptColoursOf(const ScreenPicture& picture, int registers,
                                  KeptSixelColours& kept);

}  // namespace imglook
