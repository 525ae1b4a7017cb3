// How near the block symbols come to the picture in 256 and 16 colours, by
// cell and by hue: the test card, the tools' dithered photograph, and a
// photograph-like plasma that ImageMagick makes and reduces to 16 colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pcx_writer.h"
#include "render/picture_box.h"
#include "render/symbols.h"
#include "support/png_file.h"
#include "support/temp_dir.h"
#include "symbol_screen.h"
#include "test_pictures.h"

namespace imglook {
namespace {

// A 640x480 plasma in 16 colours, as ImageMagick makes it; empty when it
// cannot.
ScreenPicture Plasma() {
    const test::TempDir dir;
    const std::string path = dir.Join("plasma.png");
    const std::string command =
        "convert -seed 19 -size 640x480 plasma:fractal -blur 0x2 "
        "-colors 16 +dither PNG8:" +
        path + " >/dev/null 2>&1";
    // A failed command gives an empty picture, which the caller's height check turns into a test
    // failure, not a skip.
    if (std::system(command.c_str()) != 0) return {};
    const test::RgbImage image = test::ReadPng(path);
    ScreenPicture p;
    p.width = image.width;
    p.height = image.height;
    int colours = 0;
    // Three bytes make a pixel; the bound on the third byte keeps an incomplete last pixel from
    // being read.
    for (size_t at = 0; at + 2 < image.rgb.size(); at += 3) {
        const Rgb c{image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
        int index = 0;
        while (index < colours && !(p.palette[static_cast<size_t>(index)] == c)) ++index;
        if (index == colours) {
            // A seventeenth colour gives up the whole picture, so the test stops instead of
            // measuring one that is not in 16 colours.
            if (colours == 16) return {};
            p.palette[static_cast<size_t>(colours++)] = c;
        }
        p.indexes.push_back(static_cast<uint8_t>(index));
    }
    return p;
}

TEST(SymbolColours, NearThePictureByCellAndByHue) {
    const ScreenPicture plasma = Plasma();
    ASSERT_EQ(plasma.height, 480) << "ImageMagick's convert made no plasma (scripts/install-deps)";
    struct Case {
        const char* what;
        ScreenPicture picture;
        SymbolColours colours;
        // The limits are exclusive, and the quadrant's is the looser in each case, as a cell that
        // mixes two colours can match in its mean while its quarters do not.
        double cellError, quadrantError, hueError;  // the most each may be
    };
    const Case cases[] = {
        {"card, 256 colours", Card(480), SymbolColours::Indexed256, 7, 10, 2},
        {"card, 16 colours", Card(480), SymbolColours::Indexed16, 30, 36, 5},
        {"dithered photo, 256 colours", WithColours(DitheredPhoto(480), PhotoColorMap()),
         SymbolColours::Indexed256, 26, 45, 6},
        {"dithered photo, 16 colours", WithColours(DitheredPhoto(480), PhotoColorMap()),
         SymbolColours::Indexed16, 46, 100, 18},
        {"plasma, 256 colours", plasma, SymbolColours::Indexed256, 20, 40, 8},
        {"plasma, 16 colours", plasma, SymbolColours::Indexed16, 45, 100, 12},
    };
    for (const Case& c : cases) {
        // The fitted box is then set to 160x60 cells, so a cell covers 4x8 pixels of a 640x480
        // picture and a quadrant 2x4. The screen size here and in the playback must agree, or the
        // box's place would not fit the screen played.
        PictureBox box = FitPicture({169, 63, 8, 16}, 0);
        box.columns = 160;
        box.rows = 60;
        const SymbolScreen screen = PlaySymbols(SymbolsImage(c.picture, box, c.colours), 169, 63);
        const double cell = MeanCellError(screen, box, c.picture);
        const double quadrant = MeanCellError(screen, box, c.picture, true);
        const double hue = MeanHueError(screen, box, c.picture);
        // Printed for passing cases too, so that the distance to each limit can be seen before one
        // is changed.
        std::printf("[ MEASURED ] %s: mean cell error %.2f, quadrant error %.2f, hue error %.2f\n",
                    c.what, cell, quadrant, hue);
        EXPECT_LT(cell, c.cellError) << c.what;
        EXPECT_LT(quadrant, c.quadrantError) << c.what;
        EXPECT_LT(hue, c.hueError) << c.what;
    }
}

}  // namespace
}  // namespace imglook
