// The nearest colour of a palette for many colours at once, against a
// comparison with every colour of the palette.
#include "render/nearest_colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/colour_palette.h"

namespace imglook {
namespace {

std::vector<Rgb> Noise(size_t n, uint32_t seed) {
    std::vector<Rgb> colours;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245 + 12345;
        colours.push_back({static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                           static_cast<uint8_t>(seed >> 8)});
    }
    return colours;
}

TEST(NearestColour, EachColourTakesTheNearestAndTheFirstOfEquals) {
    std::vector<Rgb> colours = Noise(20000, 7);
    for (const int a : {0, 1, 127, 128, 254, 255}) {
        for (const int b : {0, 31, 32, 255}) {
            colours.push_back({uint8_t(a), uint8_t(b), uint8_t(a)});
        }
    }
    // Twins and colours on a grid of 32 levels, so that many lie as far from
    // two of the palette, and on the cells' edges.
    std::vector<Rgb> twins = Noise(40, 3);
    twins.insert(twins.end(), twins.begin(), twins.end());
    std::vector<Rgb> grid;
    for (int v = 0; v < 256; v += 32) grid.push_back({uint8_t(v), uint8_t(255 - v), uint8_t(v)});
    for (const std::vector<Rgb>& palette :
         {Noise(1, 1), Noise(2, 2), Noise(17, 5), Noise(256, 9), twins, grid}) {
        SCOPED_TRACE(palette.size());
        const std::vector<int> nearest = NearestOfEach(palette, colours);
        ASSERT_EQ(nearest.size(), colours.size());
        size_t wrong = 0;
        for (size_t i = 0; i < colours.size(); ++i) {
            const Rgb c = colours[i];
            wrong += nearest[i] != NearestInPalette(palette, c.red, c.green, c.blue);
        }
        EXPECT_EQ(wrong, 0u);
    }
    EXPECT_EQ(NearestOfEach({}, colours), std::vector<int>(colours.size(), 0));
}

}  // namespace
}  // namespace imglook
