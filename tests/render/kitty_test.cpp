// Kitty graphics decoded back and compared with the indexed picture.
#include "render/kitty.h"

#include <gtest/gtest.h>

#include <string>

#include "render/picture_box.h"
#include "render/png_writer.h"
#include "support/linked_libpng.h"
#include "support/png_file.h"
#include "test_pictures.h"

namespace imglook {
namespace {

// Draws a 480-line card as kitty graphics, walks the escape sequences and rebuilds the PNG from
// their payloads. The box fills a terminal of exactly 4:3, so the cursor goes to 1;1 and the size
// is 160 by 60 cells.
TEST(Kitty, IsTheIndexedPictureInChunks) {
    const ScreenPicture card = Card(480);
    const PictureBox box = FitPicture({160, 60, 8, 16}, 0);
    const std::string out = KittyImage(IndexedPng(card, test::LinkedLibpng()).bytes, box);
    EXPECT_TRUE(out.starts_with("\x1b[1;1H\x1b_Ga=T,f=100,"));
    EXPECT_NE(out.find(",c=160,r=60,"), std::string::npos);
    std::string data;
    size_t chunks = 0;
    bool last = false;
    for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
        const size_t semicolon = out.find(';', at);
        const size_t end = out.find("\x1b\\", at);
        const std::string keys = out.substr(at + 3, semicolon - at - 3);
        // Checked before last is updated, so it fails for a chunk that follows the one marked m=0.
        EXPECT_FALSE(last) << "nothing after the chunk with m=0";
        last = keys.ends_with("m=0");
        const std::string payload = out.substr(semicolon + 1, end - semicolon - 1);
        // The kitty protocol allows at most 4096 bytes of base64 in a chunk.
        EXPECT_LE(payload.size(), 4096u);
        data += payload;
        ++chunks;
    }
    EXPECT_TRUE(last);
    EXPECT_GT(chunks, 1u);
    // The chunks are pieces of one base64 text, so they are joined before decoding.
    const test::RgbImage image = test::DecodePng(test::DecodeBase64(data));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_TRUE(image.rgb == ColoursOf(card, card.indexes));
}

}  // namespace
}  // namespace imglook
