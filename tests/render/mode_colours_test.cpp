// The forms with more than 16 colours: a 256-colour screen and a
// direct-colour one through the PNG, sixel and the symbols.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "render/indexed_picture.h"
#include "render/picture_box.h"
#include "render/png_writer.h"
#include "render/sixel.h"
#include "render/sixel_palette.h"
#include "render/symbols.h"
#include "support/linked_libpng.h"
#include "support/pixel_colour.h"
#include "support/png_file.h"
#include "support/sixel_decoder.h"
#include "support/temp_dir.h"
#include "symbol_screen.h"

namespace imglook {
namespace {

// Sends a 256-colour picture and a direct-colour one through the PNG, the sixel and the symbols,
// and compares what comes out with the colour of each source pixel. Indexed pictures should keep
// their palette throughout. Direct colour stays whole in the PNG and the symbols, but needs a
// palette for sixel or when turned into fixed indexes. The tests share no state; this helper reads
// pixel i from packed bytes, three to a pixel.
Rgb At(const std::vector<uint8_t>& rgb, size_t i) {
    return {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
}

TEST(ModeColours, ThePngHoldsEveryColourOfTheMode) {
    const test::TempDir dir;
    for (const ScreenPicture& p : {Blocks256(), ShadesDirect()}) {
        const bool direct = DirectColour(p);
        SCOPED_TRACE(direct ? "direct colour" : "256 colours");
        const std::vector<uint8_t> png = IndexedPng(p, test::LinkedLibpng()).bytes;
        ASSERT_FALSE(png.empty());
        const test::PngFormat format = test::ReadPngFormat(dir.Write("p.png", png));
        EXPECT_EQ(format.bitDepth, 8);
        // PNG colour type 2 is RGB without a palette, 3 is palette indexes. The palette is counted
        // in bytes, so 256 entries make 768.
        EXPECT_EQ(format.colorType, direct ? 2 : 3);
        EXPECT_EQ(format.palette.size(), direct ? 0u : 3u * 256);
        const test::RgbImage image = test::DecodePng(png);
        ASSERT_EQ(image.width, p.width);
        ASSERT_EQ(image.height, p.height);
        for (size_t i = 0; i < static_cast<size_t>(p.width * p.height); ++i) {
            ASSERT_EQ(At(image.rgb, i), PixelColour(p, i)) << "pixel " << i;
        }
    }
}

TEST(ModeColours, DirectColourInFixedIndexes) {
    const ScreenPicture p = ShadesDirect();
    const ScreenPicture indexed = InIndexedColours(p);
    ASSERT_FALSE(DirectColour(indexed));
    // 6 x 7 x 6 levels make 252 colours, which fit a one-byte index.
    EXPECT_EQ(indexed.colours, 252);
    ASSERT_EQ(indexed.indexes.size(), static_cast<size_t>(p.width * p.height));
    // Each pixel in the nearest of 6 levels of red and blue, 7 of green.
    for (size_t i = 0; i < indexed.indexes.size(); ++i) {
        const Rgb want = PixelColour(p, i), got = PixelColour(indexed, i);
        // Six levels over 0 to 255 lie 51 apart, so the nearest is at most 25.5 away; seven lie
        // 42.5 apart, at most 21.25 away. The limits are these rounded up.
        ASSERT_LE(std::abs(got.red - want.red), 26) << i;
        ASSERT_LE(std::abs(got.green - want.green), 22) << i;
        ASSERT_LE(std::abs(got.blue - want.blue), 26) << i;
    }
    EXPECT_EQ(indexed.palette[251], (Rgb{255, 255, 255}));
    EXPECT_EQ(indexed.palette[0], (Rgb{0, 0, 0}));
    // An indexed picture is kept as it is.
    EXPECT_EQ(InIndexedColours(Blocks256()).indexes, Blocks256().indexes);
}

TEST(ModeColours, SixelHasARegisterForEachColourOfTheModeShown) {
    for (const ScreenPicture& p : {Blocks256(), ShadesDirect()}) {
        const bool direct = DirectColour(p);
        SCOPED_TRACE(direct ? "direct colour" : "256 colours");
        PictureBox box = FitPicture({160, 60, 8, 16}, 6);
        // The box takes the picture's own size, so no scaling comes between them and the decoded
        // pixel at x, y is source pixel y * width + x.
        box.pixelWidth = p.width;
        box.pixelHeight = p.height;
        const test::DecodedSixel d = test::DecodeSixel(SixelImage(p, box));
        ASSERT_EQ(d.error, "");
        ASSERT_EQ(d.width, p.width);
        ASSERT_EQ(d.height, p.height);
        // Direct colour in a palette made from the picture.
        const SixelColours colours = SixelColoursOf(p, 0);
        const std::vector<uint8_t>& indexes = direct ? colours.indexes : p.indexes;
        // Only indexes that occur in the picture count, since a palette entry no pixel uses gets
        // no register.
        std::set<uint8_t> shown(indexes.begin(), indexes.end());
        EXPECT_EQ(d.colours.size(), shown.size());
        EXPECT_LE(d.colours.size(), 256u);
        if (direct) {
            EXPECT_GT(d.colours.size(), 252u) << "more than the fixed cube had";
        }
        int wrong = 0;
        for (int y = 0; y < d.height; ++y) {
            for (int x = 0; x < d.width; ++x) {
                const auto i = static_cast<size_t>(y * p.width + x);
                const Rgb want = direct ? colours.palette[indexes[i]] : PixelColour(p, i);
                // Sixel registers hold percentages, not bytes, so the wanted colour is brought to
                // the same coarser scale before comparing.
                wrong += d.Colour(x, y) != test::InSixelPercent(want);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ModeColours, SymbolsInTrueColourShowTheModesColours) {
    ScreenPicture direct;
    direct.width = 64;
    direct.height = 48;
    direct.colours = 0;
    // A single flat colour in each picture, so that however the pixels are gathered into cells the
    // exact numbers must appear in the output.
    for (int i = 0; i < 64 * 48; ++i) direct.rgb.insert(direct.rgb.end(), {201, 7, 99});
    ScreenPicture indexed;
    indexed.width = 32;
    indexed.height = 20;
    indexed.colours = 256;
    indexed.palette[200] = {13, 250, 77};
    indexed.indexes.assign(32 * 20, 200);
    const PictureBox box{0, 0, 8, 4, 64, 48};
    // 48;2;r;g;b is the terminal's sequence for a direct background colour.
    EXPECT_NE(SymbolsImage(direct, box, SymbolColours::TrueColour).find("48;2;201;7;99m"),
              std::string::npos);
    EXPECT_NE(SymbolsImage(indexed, box, SymbolColours::TrueColour).find("48;2;13;250;77m"),
              std::string::npos);
}

}  // namespace
}  // namespace imglook
