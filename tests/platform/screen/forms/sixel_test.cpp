// Sixel decoded back and compared with the indexed picture.
#include "platform/screen/forms/sixel.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <string>

#include "platform/screen/picture_box.h"
#include "test_pictures.h"

namespace imglook {
namespace {

// Encodes the test card as sixel at several pixel sizes, decodes it with libsixel and compares the
// result with the card. This type holds what DecodeSixel got back: a register number a pixel and
// the registers' colours. ScaleNearest gives the expected pixels, and its own rule is checked on a
// tiny picture in the last test.
struct Sixel {
    int width = 0, height = 0;
    std::vector<uint8_t> indexes;
    std::vector<uint8_t> palette;
    int registers = 0;
};

Sixel DecodeSixel(const std::string& out) {
    // The sixel begins at ESC P, after any cursor placement. If it is missing, substr throws and
    // the test fails.
    const size_t start = out.find("\x1bP");
    std::string data = out.substr(start);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    Sixel s;
    if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(data.data()),
                                      static_cast<int>(data.size()), &pixels, &s.width, &s.height,
                                      &palette, &s.registers, nullptr))) {
        // An empty result has width 0, so the caller's size assertion reports the failure.
        return {};
    }
    s.indexes.assign(pixels, pixels + s.width * s.height);
    s.palette.assign(palette, palette + 3 * s.registers);
    // The buffers come from libsixel's default allocator and belong to the caller.
    std::free(pixels);
    std::free(palette);
    return s;
}

TEST(Sixel, KeepsEveryColourAtAnySize) {
    const ScreenPicture card = Card(480);
    for (const auto& [w, h] :
         {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1000, 750}, std::pair{320, 240}}) {
        PictureBox box = FitPicture({160, 60, 8, 16}, 0);
        // Sets scales of 1, 2, 1.5625 and 0.5 whatever box was fitted.
        box.pixelWidth = w;
        box.pixelHeight = h;
        const Sixel s = DecodeSixel(SixelImage(card, box));
        ASSERT_EQ(s.width, w);
        ASSERT_EQ(s.height, h);
        // Bounds the loop below, which reads the card's 16 palette entries by register number.
        ASSERT_LE(s.registers, 16);
        EXPECT_TRUE(s.indexes == ScaleNearest(card, w, h)) << w << "x" << h;
        // Sixel gives colours in whole percent: each within a step of its own.
        for (size_t i = 0; i < static_cast<size_t>(s.registers); ++i) {
            const Rgb want = card.palette[i];
            for (const auto& [got, exact] : {std::pair{s.palette[i * 3], want.red},
                                             std::pair{s.palette[i * 3 + 1], want.green},
                                             std::pair{s.palette[i * 3 + 2], want.blue}}) {
                EXPECT_NEAR(got, exact, 2) << "register " << i;
            }
        }
    }
    // At 1:1 the scaled picture is the picture.
    EXPECT_TRUE(ScaleNearest(card, 640, 480) == card.indexes);
}

TEST(Sixel, NearestNeighbourRule) {
    ScreenPicture p;
    p.width = 4;
    p.height = 1;
    p.indexes = {1, 2, 3, 4};
    EXPECT_EQ(ScaleNearest(p, 8, 2),
              (std::vector<uint8_t>{1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4}));
    // Samples at pixel centres: 0.5 * 2 = 1 and 1.5 * 2 = 3 pick the second and fourth pixels.
    EXPECT_EQ(ScaleNearest(p, 2, 1), (std::vector<uint8_t>{2, 4}));
}

}  // namespace
}  // namespace imglook
