// iTerm2 inline images decoded back and compared with the indexed picture.
#include "render/iterm.h"

#include <gtest/gtest.h>

#include <string>

#include "render/picture_box.h"
#include "render/png_writer.h"
#include "support/linked_libpng.h"
#include "support/png_file.h"
#include "test_pictures.h"

namespace imglook {
namespace {

// Sends a 350-line card as an iTerm2 inline image, takes the PNG back out of the escape sequence
// and compares its colours with the card's.
TEST(Iterm, IsThePngWithItsCellSize) {
    const ScreenPicture card = Card(350);
    const PictureBox box = FitPicture({100, 40, 10, 20}, 0);
    const std::string out = ItermImage(IndexedPng(card, test::LinkedLibpng()).bytes, box);
    const std::string head = "\x1b]1337;File=inline=1;size=";
    ASSERT_NE(out.find(head), std::string::npos);
    EXPECT_NE(out.find(";width=" + std::to_string(box.columns) +
                       ";height=" + std::to_string(box.rows) + ";preserveAspectRatio=0:"),
              std::string::npos);
    ASSERT_TRUE(out.ends_with("\a"));
    // The first colon ends the arguments, and base64 has none of its own. The length leaves out
    // the head, the colon and the closing BEL, hence size - colon - 2.
    const size_t colon = out.find(':');
    const test::RgbImage image =
        test::DecodePng(test::DecodeBase64(out.substr(colon + 1, out.size() - colon - 2)));
    EXPECT_EQ(image.height, 350);
    EXPECT_TRUE(image.rgb == ColoursOf(card, card.indexes));
}

}  // namespace
}  // namespace imglook
