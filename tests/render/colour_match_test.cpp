// The nearest colours of a terminal's palettes, as the eye sees them, and the
// colours and split of one symbol cell.
#include "render/colour_match.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "render/cell_choice.h"

namespace imglook {
namespace {

double HueDegrees(const Perceived& p) {
    return std::atan2(p.b, p.a) * 180 / std::numbers::pi;
}

double Chroma(const Perceived& p) {
    return std::hypot(p.a, p.b);
}

double HueApart(const Rgb& x, const Rgb& y) {
    const double d = std::fabs(HueDegrees(Perceive(x)) - HueDegrees(Perceive(y)));
    return std::min(d, 360 - d);
}

TEST(ColourMatch, NearestKeepsHueAndGrey) {
    struct Case {
        const char* what;
        Rgb colour;
        TerminalPalette palette;
        bool grey;  // the colour is a grey and must stay one
    };
    const TerminalPalette named = Named16Palette(), cube = Cube256Palette();
    const ConsolePalettes console = ConsoleColours(kVgaColours);
    for (const Case& c : {
             Case{"dark blue in 256", {32, 61, 146}, cube, false},
             Case{"dark blue in 16", {32, 61, 146}, named, false},
             Case{"dark blue on the console", {32, 61, 146}, ConsoleBackground(console), false},
             Case{"a dull sky in 256", {109, 142, 202}, cube, false},
             Case{"a dull sky in 16", {109, 142, 202}, named, false},
             Case{"dark green in 256", {28, 64, 28}, cube, false},
             Case{"dark green in 16", {28, 64, 28}, named, false},
             Case{"brown in 256", {140, 80, 30}, cube, false},
             Case{"grey in 16", {170, 170, 170}, named, true},
             Case{"grey in 256", {170, 170, 170}, cube, true},
             Case{"grey on the console", {100, 100, 100}, ConsoleBackground(console), true},
         }) {
        PaletteMatch match = MatchPalette(c.palette);
        const Rgb shown = c.palette.colours[NearestPosition(match, c.colour)];
        const Perceived got = Perceive(shown), want = Perceive(c.colour);
        if (c.grey) {
            EXPECT_LT(Chroma(got), 0.02) << c.what;
            continue;
        }
        EXPECT_LT(HueApart(shown, c.colour), 25) << c.what;
        EXPECT_GT(Chroma(got), Chroma(want) * 0.6) << c.what;
    }
}

TEST(ColourMatch, DarkBlueIsNoLongerTeal) {
    PaletteMatch cube = MatchPalette(Cube256Palette());
    const Rgb shown = Cube256Palette().colours[NearestPosition(cube, {32, 61, 146})];
    EXPECT_FALSE(shown == (Rgb{0, 95, 135}));
    EXPECT_GT(shown.blue, 2 * shown.green);
    PaletteMatch named = MatchPalette(Named16Palette());
    EXPECT_EQ(Named16Palette().codes[NearestPosition(named, {32, 61, 146})], 4);  // blue
}

// CIELAB's a and b of sRGB's primaries and a grey (D65), as references give
// them: the hue's direction, and the chroma.
TEST(ColourMatch, HueAsCielabPlacesIt) {
    struct Case {
        Rgb colour;
        double a, b;
    };
    for (const Case& c : {Case{{255, 0, 0}, 80.11, 67.22}, Case{{0, 255, 0}, -86.18, 83.18},
                          Case{{0, 0, 255}, 79.20, -107.86}, Case{{128, 128, 128}, 0, 0}}) {
        const SeenHue hue = SeeHue(c.colour);
        const double chroma = std::hypot(c.a, c.b);
        EXPECT_NEAR(hue.chroma, chroma, 0.05) << int{c.colour.red} << "," << int{c.colour.green};
        if (chroma == 0) {
            EXPECT_NEAR(std::hypot(hue.a, hue.b), 0, 0.01);
            continue;
        }
        EXPECT_NEAR(hue.a, c.a / chroma, 0.001);
        EXPECT_NEAR(hue.b, c.b / chroma, 0.001);
    }
    // A dull colour's direction is as long as its chroma is of kHueFullChroma.
    const SeenHue dull = SeeHue({130, 128, 128});
    EXPECT_LT(dull.chroma, kHueFullChroma);
    EXPECT_NEAR(std::hypot(dull.a, dull.b), dull.chroma / kHueFullChroma, 0.001);
}

TEST(ColourMatch, PaletteColoursMatchThemselves) {
    for (const TerminalPalette& palette : {Named16Palette(), Cube256Palette()}) {
        PaletteMatch match = MatchPalette(palette);
        for (size_t i = 0; i < palette.colours.size(); ++i) {
            EXPECT_EQ(palette.colours[NearestPosition(match, palette.colours[i])],
                      palette.colours[i])
                << int(palette.codes[i]);
        }
    }
}

Rgb Shown(const CellChoice& cell, const TerminalPalette& front, const TerminalPalette& back,
          int quadrant) {
    return (cell.split >> quadrant & 1) != 0 ? front.colours[cell.foreground]
                                             : back.colours[cell.background];
}

TEST(ColourMatch, CellsOfOneColourAreSpaces) {
    const ConsolePalettes console = ConsoleColours(kVgaColours);
    struct Case {
        const char* what;
        Rgb colour;
        TerminalPalette front, back;
        unsigned split;  // the split wanted
    };
    for (const Case& c : {
             Case{"white in 256", {255, 255, 255}, Cube256Palette(), Cube256Palette(), 0},
             Case{"grey in 256", {128, 128, 128}, Cube256Palette(), Cube256Palette(), 0},
             Case{"red in 16", {255, 0, 0}, Named16Palette(), Named16Palette(), 0},
             Case{"dark cyan on the console",
                  {0, 170, 170},
                  ConsoleForeground(console),
                  ConsoleBackground(console),
                  0},
             // A bright colour is only a foreground at the console: a full block.
             Case{"bright yellow on the console",
                  {255, 255, 85},
                  ConsoleForeground(console),
                  ConsoleBackground(console),
                  15},
         }) {
        CellMatch match = MatchCells(c.front, c.back);
        const CellChoice cell =
            ChooseCell({c.colour, c.colour, c.colour, c.colour}, match, kHalfSplits);
        EXPECT_EQ(cell.split, c.split) << c.what;
        for (int q = 0; q < 4; ++q) EXPECT_EQ(Shown(cell, c.front, c.back, q), c.colour) << c.what;
    }
}

TEST(ColourMatch, CellsKeepToTheGlyphsThereAre) {
    // Each quadrant a different colour of the 16: the split is one of those
    // the glyphs can draw.
    const std::array<Rgb, 4> quadrants{{{205, 0, 0}, {0, 0, 238}, {0, 205, 0}, {255, 255, 255}}};
    for (const CellSplits splits : {kAllSplits, kHalfSplits, kSpacesOnly}) {
        CellMatch match = MatchCells(Named16Palette());
        const CellChoice cell = ChooseCell(quadrants, match, splits);
        EXPECT_NE(splits >> cell.split & 1, 0) << "split " << int(cell.split);
    }
    // The quadrant symbols draw two colours where they are.
    CellMatch match = MatchCells(Named16Palette());
    const std::array<Rgb, 4> diagonal{{{255, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 0, 0}}};
    const CellChoice cell = ChooseCell(diagonal, match, kAllSplits);
    for (size_t q = 0; q < diagonal.size(); ++q) {
        EXPECT_EQ(Shown(cell, Named16Palette(), Named16Palette(), static_cast<int>(q)), diagonal[q])
            << q;
    }
}

// A colour between two of the palette's is shown as a mix of both in the cell
// where that comes nearer than either alone.
TEST(ColourMatch, ACellMixesTwoColoursForOneBetween) {
    const Rgb between{127, 0, 0};  // half way from black to dark red (205) and beyond
    CellMatch match = MatchCells(Named16Palette());
    const CellChoice cell = ChooseCell({between, between, between, between}, match, kAllSplits);
    const TerminalPalette named = Named16Palette();
    EXPECT_NE(cell.foreground, cell.background);
    const int share = std::popcount(unsigned{cell.split});
    EXPECT_GT(share, 0);
    EXPECT_LT(share, 4);
    double red = 0;
    for (int q = 0; q < 4; ++q) red += Shown(cell, named, named, q).red / 4.0;
    EXPECT_NEAR(red, 127, 40) << "the mix comes near the colour";
}

}  // namespace
}  // namespace imglook
