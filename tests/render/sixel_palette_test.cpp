// A sixel picture's colours within the terminal's registers: the picture's
// own where they are enough, else the nearest of a palette made from it.
#include "render/sixel_palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "render/colour_palette.h"
#include "render/picture_box.h"
#include "render/sixel.h"
#include "support/pixel_colour.h"
#include "support/sixel_decoder.h"
#include "symbol_screen.h"
#include "test_pictures.h"

namespace imglook {
namespace {

// Checks how a picture's colours are fitted into a limited number of sixel registers.
// SixelColoursOf gives a palette and, where the picture's own indexes do not serve, new ones;
// Shown joins the two to say what a pixel looks like, and Distance and Psnr measure how far that
// is from its source colour. Later tests send the result through SixelImage and a decoder, and
// check that colours kept from one drawing serve the next. Distance is squared, so callers take
// the root where they need a length.
int Distance(Rgb a, Rgb b) {
    const int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
    return dr * dr + dg * dg + db * db;
}

// Empty indexes mean that the picture's own still apply, with the palette of c. An index past the
// palette gives a default Rgb instead of reading outside it.
Rgb Shown(const ScreenPicture& p, const SixelColours& c, size_t i) {
    const uint8_t index = c.indexes.empty() ? p.indexes[i] : c.indexes[i];
    return index < c.palette.size() ? c.palette[index] : Rgb{};
}

// Signal to noise in decibels, higher being closer. The error is averaged over three channels a
// pixel: if each is off by 5, the mean square is 25 and the result about 34.2 dB. 99 stands for a
// perfect match, where the formula would divide by zero.
double Psnr(const ScreenPicture& p, const SixelColours& c) {
    double error = 0;
    const auto pixels = static_cast<size_t>(p.width * p.height);
    for (size_t i = 0; i < pixels; ++i) error += Distance(PixelColour(p, i), Shown(p, c, i));
    const double mse = error / (3.0 * static_cast<double>(pixels));
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct Case {
    const char* name;
    ScreenPicture picture;
    // Zero stands for an unknown number, which the test counts as 256.
    int registers;
    bool exact;          // every pixel keeps its own colour
    double psnrAtLeast;  // else
};

TEST(SixelPalette, NoMoreColoursThanRegistersAndTheNearestWhenFewer) {
    ScreenPicture sixteenOf256 = Card(480);  // 16 colours used of 256
    sixteenOf256.colours = 256;
    ScreenPicture twins = Card(480);  // indexes 8-15 show the colours of 0-7
    // Sixteen indexes but only eight colours, so they fit 8 registers only if equal colours share
    // one.
    for (size_t i = 8; i < 16; ++i) twins.palette[i] = twins.palette[i - 8];
    const Case cases[] = {
        {"16 colours in 16 registers", Card(480), 16, true, 0},
        {"16 colours in 256 registers", Card(480), 256, true, 0},
        {"16 of 256 colours in 16 registers", sixteenOf256, 16, true, 0},
        {"8 colours twice in 8 registers", twins, 8, true, 0},
        {"256 colours, registers unknown", Blocks256(), 0, true, 0},
        {"256 colours in 16 registers", Blocks256(), 16, false, 20},
        {"256 colours in 64 registers", Blocks256(), 64, false, 26},
        {"direct colour in 16 registers", ShadesDirect(), 16, false, 17},
        {"direct colour in 64 registers", ShadesDirect(), 64, false, 22},
        {"direct colour in 256 registers", ShadesDirect(), 256, false, 26},
        {"a photograph in 256 registers", PhotoDirect(), 256, false, 35},
        {"a photograph in 1024 registers", PhotoDirect(), 1024, false, 35},
        {"direct colour of 4 colours in 4 registers",
         [] {
             ScreenPicture p = PhotoDirect();
             // Each channel becomes 10 or 200, split at 128, which leaves at most 2 x 2 x 2 = 8
             // colours for the 8 registers.
             for (size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = p.rgb[i] & 0x80 ? 200 : 10;
             return p;
         }(),
         8, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SixelColours colours = SixelColoursOf(c.picture, c.registers);
        const auto pixels = static_cast<size_t>(c.picture.width * c.picture.height);
        std::set<uint8_t> used;
        for (size_t i = 0; i < pixels; ++i) {
            used.insert(colours.indexes.empty() ? c.picture.indexes[i] : colours.indexes[i]);
        }
        // Indexes are one byte, so a terminal with 1024 registers still gets at most 256 colours.
        const size_t most =
            c.registers <= 0 ? 256 : static_cast<size_t>(std::min(c.registers, 256));
        EXPECT_LE(used.size(), most) << "registers a picture defines";
        std::set<uint32_t> colourSet;
        for (const uint8_t u : used) {
            // at() throws on an index outside the palette, so such an index fails the test here,
            // before Shown could hide it behind a default colour.
            const Rgb rgb = colours.palette.at(u);
            // Red, green and blue packed into one number, as a key for the set. If two used
            // registers held the same colour, the set would be smaller than used.
            colourSet.insert(uint32_t{rgb.red} << 16 | uint32_t{rgb.green} << 8 | rgb.blue);
        }
        EXPECT_EQ(colourSet.size(), used.size()) << "one register for one colour";
        if (c.exact) {
            size_t wrong = 0;
            for (size_t i = 0; i < pixels; ++i) {
                wrong += Shown(c.picture, colours, i) != PixelColour(c.picture, i);
            }
            EXPECT_EQ(wrong, 0u);
            continue;
        }
        // No dithering: each pixel the nearest of the palette; direct colour
        // finds it for the centre of its bin of eight levels a channel, at
        // most sqrt(48) away, which may give one at most twice that farther.
        size_t farther = 0;
        for (size_t i = 0; i < pixels; ++i) {
            const Rgb own = PixelColour(c.picture, i);
            const int best = NearestInPalette(colours.palette, own.red, own.green, own.blue);
            const int shown = Distance(own, Shown(c.picture, colours, i));
            const int nearest = Distance(own, colours.palette[static_cast<size_t>(best)]);
            if (DirectColour(c.picture)) {
                // Roots are taken because the bound adds lengths, not squares. Going from the
                // pixel to its bin's centre and back costs at most sqrt(48) each way, about 13.9
                // in all; the 1e-9 absorbs rounding.
                farther += std::sqrt(shown) > std::sqrt(nearest) + 2 * std::sqrt(48.0) + 1e-9;
            } else {
                // Distances are compared and not indexes, so either of two equally near colours
                // passes.
                farther += shown != nearest;
            }
        }
        EXPECT_EQ(farther, 0u) << "pixels not in their nearest colour";
        EXPECT_GE(Psnr(c.picture, colours), c.psnrAtLeast);
        std::printf("[ MEASURED ] %s: PSNR %.2f dB\n", c.name, Psnr(c.picture, colours));
    }
}

TEST(SixelPalette, GreysStayGrey) {
    // The fixed cube of 6 x 7 x 6 showed (170, 170, 170) as (153, 170, 153).
    const ScreenPicture p = PhotoDirect();
    const SixelColours colours = SixelColoursOf(p, 256);
    int worst = 0;
    // Only the first 40 lines of the picture are looked at.
    for (size_t i = 0; i < static_cast<size_t>(p.width * 40); ++i) {
        const Rgb own = PixelColour(p, i), shown = Shown(p, colours, i);
        const int tint =
            std::max({std::abs(shown.red - shown.green), std::abs(shown.green - shown.blue),
                      std::abs(shown.red - shown.blue)});
        const int ownTint = std::max({std::abs(own.red - own.green), std::abs(own.green - own.blue),
                                      std::abs(own.red - own.blue)});
        // Only tint added by the palette counts, so a pixel that was tinted already is not held
        // against it. The fixed cube's (153, 170, 153) for a pure grey would score 17 - 0, over
        // the limit of 12.
        worst = std::max(worst, tint - ownTint);
    }
    EXPECT_LE(worst, 12) << "the most tint a grey takes";
}

TEST(SixelPalette, TheSameColoursGiveTheSamePalette) {
    const ScreenPicture p = PhotoDirect();
    const SixelColours a = SixelColoursOf(p, 64), b = SixelColoursOf(p, 64);
    EXPECT_EQ(a.palette, b.palette);
    EXPECT_EQ(a.indexes, b.indexes);
    // No colours give an empty palette, and one colour gives a palette of one: it is not padded to
    // the 16 asked for.
    EXPECT_TRUE(PaletteFor({}, 16).empty());
    const ColourCount one[] = {{10, 20, 30, 5}};
    EXPECT_EQ(PaletteFor(one, 16), (std::vector<Rgb>{{10, 20, 30}}));
}

TEST(SixelPalette, TheSixelDefinesNoMoreRegistersThanTheTerminalHas) {
    for (const ScreenPicture& p : {Blocks256(), ShadesDirect()}) {
        for (const int registers : {16, 64}) {
            SCOPED_TRACE(std::to_string(registers) + (DirectColour(p) ? " direct" : " 256"));
            PictureBox box = FitPicture({160, 60, 8, 16}, 6);
            // Drawn at the picture's own size, so that scaling down cannot drop colours and lower
            // the count checked below.
            box.pixelWidth = p.width;
            box.pixelHeight = p.height;
            const test::DecodedSixel d = test::DecodeSixel(SixelImage(p, box, registers));
            ASSERT_EQ(d.error, "");
            EXPECT_LE(d.colours.size(), static_cast<size_t>(registers));
            // At least three quarters of the registers must be in use, 12 of 16 or 48 of 64, so a
            // palette that wastes them fails too.
            EXPECT_GE(d.colours.size(), static_cast<size_t>(registers) * 3 / 4);
            for (const auto& [number, colour] : d.colours) {
                // Registers are numbered from 0, so the highest allowed is one below their count.
                EXPECT_LT(number, registers) << "a register the terminal has";
            }
        }
    }
}

TEST(SixelPalette, KeptColoursServeTheNextDrawingOfTheirRegisters) {
    const ScreenPicture p = ShadesDirect();
    const SixelColours made = SixelColoursOf(p, 64);
    KeptSixelColours kept;
    const PictureBox small = FitPicture({80, 24, 8, 16}, 6),
                     large = FitPicture({160, 60, 8, 16}, 6);
    // The first drawing fills kept, and its bytes must equal those of a drawing that keeps
    // nothing.
    EXPECT_EQ(SixelImage(p, small, 64, nullptr, &kept), SixelImage(p, small, 64));
    EXPECT_TRUE(kept.made);
    EXPECT_EQ(kept.colours.palette, made.palette);
    EXPECT_EQ(kept.colours.indexes, made.indexes);
    // The palette depends on the picture and the registers, not on the box, so colours made for
    // the small box must give the same bytes in the large one.
    EXPECT_EQ(SixelImage(p, large, 64, nullptr, &kept), SixelImage(p, large, 64))
        << "a redraw at another size";
    // Kept colours are taken as they are, not made again.
    kept.colours.palette[0] = {1, 2, 3};
    // Comparing addresses shows that the kept object itself is returned, not a copy. The altered
    // entry checked next would be overwritten if the palette were made again.
    EXPECT_EQ(&KeptColoursOf(p, 64, kept), &kept.colours);
    EXPECT_EQ(kept.colours.palette[0], (Rgb{1, 2, 3}));
    // Other registers make them anew.
    EXPECT_EQ(KeptColoursOf(p, 16, kept).palette, SixelColoursOf(p, 16).palette);
    // The new count is stored along with the new colours, since it decides whether a later call
    // may reuse them.
    EXPECT_EQ(kept.registers, 16);
}

}  // namespace
}  // namespace imglook
