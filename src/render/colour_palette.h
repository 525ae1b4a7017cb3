// A palette made for a set of colours: at most a given number of colours,
// placed where the colours are (median cut, then Lloyd's rounds), so that
// each colour's distance to its nearest in the palette is small where many
// pixels have it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "util/rgb.h"

namespace imglook {

// A colour (the mean of those it stands for) and how many pixels have it.
struct ColourCount {
    float red = 0, green = 0, blue = 0;
    uint32_t count = 0;
};

// At most size colours for the counted colours (fewer when there are fewer
// distinct ones); none for none. Each is the mean of the colours nearest
// it, weighted by their counts. Pure: the same colours give the same palette.
std::vector<Rgb> PaletteFor(std::span<const ColourCount> colours, int size);

// The index of the colour of palette nearest to (red, green, blue) in RGB,
// the first of equals; 0 for an empty palette.
int NearestInPalette(std::span<const Rgb> palette, int red, int green, int blue);

}  // namespace imglook
