// The sixel form: the picture placed at its box, as a terminal decodes it.
#include "render/sixel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/picture_box.h"
#include "support/pixel_colour.h"
#include "support/sixel_decoder.h"
#include "test_pictures.h"
#include "util/sequences.h"

namespace imglook {
namespace {

// The pixels of the decoded sixel not in the colour of the picture's pixel
// whose centre is nearest (nearest neighbour).
int WronglyShown(const test::DecodedSixel& d, const ScreenPicture& p) {
    int wrong = 0;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const int sx = std::min((x * p.width + p.width / 2) / d.width, p.width - 1);
            const int sy = std::min((y * p.height + p.height / 2) / d.height, p.height - 1);
            wrong += d.Colour(x, y) !=
                     test::InSixelPercent(PixelColour(p, static_cast<size_t>(sy * p.width + sx)));
        }
    }
    return wrong;
}

TEST(Sixel, ThePictureAtItsBoxInItsOwnColours) {
    const ScreenPicture card = Card(480);
    for (const TerminalGeometry& terminal :
         {TerminalGeometry{80, 24, 8, 16}, TerminalGeometry{160, 61, 8, 16},
          TerminalGeometry{200, 60, 6, 13, 1000, 780}, TerminalGeometry{41, 17, 7, 15}}) {
        const PictureBox box = FitPicture(terminal, 6);
        const std::string where =
            std::to_string(box.pixelWidth) + "x" + std::to_string(box.pixelHeight);
        const std::string out = SixelImage(card, box);
        EXPECT_TRUE(out.starts_with(CursorTo(box.row, box.column) + "\x1bP")) << where;
        const test::DecodedSixel d = test::DecodeSixel(out);
        ASSERT_EQ(d.error, "") << where;
        ASSERT_EQ(d.width, box.pixelWidth);
        ASSERT_EQ(d.height, box.pixelHeight);
        EXPECT_EQ(WronglyShown(d, card), 0) << where;
        EXPECT_LE(d.colours.size(), 16u) << where;
    }
}

TEST(Sixel, NothingForAnEmptyPicture) {
    // The form's fallback draws instead.
    EXPECT_EQ(SixelImage(ScreenPicture{}, FitPicture({80, 24, 8, 16}, 6)), "");
}

}  // namespace
}  // namespace imglook
