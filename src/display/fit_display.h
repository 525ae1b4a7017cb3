// IMGLOOK_MODE=fit for a file whose layout can be decoded: the smallest mode
// that holds the picture and shows its colours, and the palette the PCX
// format gives the layout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "display/pixel_layout.h"
#include "pcx/pcx_header.h"
#include "platform/machine/adapter.h"

namespace imglook {

// The 256 colours after the image data: red, green and blue bytes.
using TrailerColours = std::array<uint8_t, 3 * kDacSize>;

// Of the modes that show at least the layout's colours, the smallest that
// holds the picture's width and height (the one with fewer colours among
// two of a size); the largest of them when none does.
VideoMode FitMode(const PcxHeader& header, PixelLayout layout);

// The colours of a layout of up to 16 colours, red, green and blue for each
// index: the header's colour map; where the layout's entries of the map are
// all one colour (a writer that stored none, or a monochrome one that leaves
// it black), black and white for two colours, else the 16 standard colours.
std::array<uint8_t, 48> MappedColours(const PcxHeader& header, PixelLayout layout);

// The colours of an 8-bit file: the 768 bytes after its 0x0C, or, when
// trailer is nothing, 256 grey levels.
TrailerColours IndexedColours(const std::optional<TrailerColours>& trailer);

// Switches to the fit mode and loads the layout's palette; the trailer of an
// 8-bit file is read from the open file, which is left positioned anywhere.
VideoMode SetUpFitDisplay(const PcxHeader& header, PixelLayout layout);

}  // namespace imglook
