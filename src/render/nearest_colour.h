// The nearest colour of a palette for many colours at once. The levels are
// cut into cells of 16 a channel; for each cell a colour falls in, the
// palette's colours that can be the nearest anywhere in it are listed once,
// and each colour is compared with its cell's list only.
#pragma once

#include <span>
#include <vector>

#include "util/rgb.h"

namespace imglook {

// For each of colours, the index of the colour of palette nearest to it in
// RGB, the first of equals (as NearestInPalette finds it); 0 for an empty
// palette.
std::vector<int> NearestOfEach(std::span<const Rgb> palette, std::span<const Rgb> colours);

}  // namespace imglook
