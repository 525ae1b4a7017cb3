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

// Where the colours of a file come from.
enum class PaletteSource : uint8_t {
    Map,          // the header's colour map, red, green and blue
    Cga,          // the CGA's palette information in the header
    ModeDefault,  // none: a version 3 file ("without palette information")
    Trailer,      // the 256 colours after the data, or none in direct colour
};

inline constexpr uint8_t kVersionWithoutPalette = 3;

// Whether the layout's entries of the header's colour map are all one colour.
bool MapOfOneColour(const PcxHeader& header, PixelLayout layout);

// The header's CGA palette information before all else but a version 3; a
// map of one colour for more than two colours is none.
PaletteSource SourceOfPalette(const PcxHeader& header, PixelLayout layout);

// Of the modes that show at least the layout's colours, the smallest that
// holds the picture's width and height (the one with fewer colours among
// two of a size); the largest of them when none does. The CGA's modes show
// only a file of their layout in the CGA's colours (its palette information,
// or its mode's default palette), and such a file goes to the one of its
// layout whenever that holds it.
VideoMode FitMode(const PcxHeader& header, PixelLayout layout);

// The colours of a layout of up to 16 colours, red, green and blue for each
// index: the header's colour map; where the layout's entries of the map are
// all one colour (a writer that stored none, or a monochrome one that leaves
// it black), black and white for two colours, else the 16 standard colours.
std::array<uint8_t, 48> MappedColours(const PcxHeader& header, PixelLayout layout);

// The colours of an 8-bit file: the 768 bytes after its 0x0C, or, when
// trailer is nothing, 256 grey levels.
TrailerColours IndexedColours(const std::optional<TrailerColours>& trailer);

// Switches to the fit mode and loads the file's palette, none for a version 3
// file; a 2-colour file whose colours the mode shows as one gets black and
// white. The trailer of an 8-bit file is read from the open file, which is
// left positioned anywhere.
VideoMode SetUpFitDisplay(const PcxHeader& header, PixelLayout layout);

}  // namespace imglook
