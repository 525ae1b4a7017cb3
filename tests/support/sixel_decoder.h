// A strict sixel decoder for the tests: what a terminal would paint, pixel by
// pixel, and everything in the string that a terminal might take otherwise.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "util/rgb.h"

namespace imglook::test {

// A colour as a sixel string gives it: each channel in whole percent.
std::array<int, 3> InSixelPercent(const Rgb& colour);

struct DecodedSixel {
    std::string error;          // empty when the string is well formed
    int width = 0, height = 0;  // from the raster attributes
    // The register each pixel was last painted with, -1 where none was.
    std::vector<int> registers;
    // Each register's colour as defined, channels in percent.
    std::map<int, std::array<int, 3>> colours;
    int passes = 0;       // colour selections
    int lines = 0;        // graphics carriage returns and new lines
    size_t painting = 0;  // where the selections and sixels begin in the string

    // The pixel's colour in percent; {-1, -1, -1} where none was painted.
    std::array<int, 3> Colour(int x, int y) const;
};

// Decodes the first sixel string (ESC P ... q ... ESC \) in out. An error is
// anything but the parameters, 1:1 raster attributes that give the size,
// RGB colour definitions, selections of defined registers, sixels, repeats,
// carriage returns and new lines, then the string terminator; also a
// register defined twice or once painting has begun (xterm then paints the
// band in the wrong colours), a repeat of zero and a pixel outside the size.
DecodedSixel DecodeSixel(std::string_view out);

}  // namespace imglook::test
