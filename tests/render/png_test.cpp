// The indexed PNG, or why it could not be made; the forms that send it draw
// nothing without it, so that the presenter draws their fallback.
#include "render/png.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "render/iterm.h"
#include "render/kitty.h"
#include "render/picture_box.h"
#include "test_pictures.h"

namespace imglook {
namespace {

TEST(Png, MadeOrWhyNot) {
    const IndexedPngResult card = IndexedPng(Card(480));
    EXPECT_EQ(card.failure, PngFailure::None);
    EXPECT_EQ(card.reason, "");
    ASSERT_GE(card.bytes.size(), 8u);
    EXPECT_EQ(std::string(card.bytes.begin(), card.bytes.begin() + 8), "\x89PNG\r\n\x1a\n");

    // A picture without lines, which libpng refuses as it does when an
    // allocation fails: the one failure a picture in memory meets.
    const ScreenPicture refused;
    const IndexedPngResult none = IndexedPng(refused);
    EXPECT_EQ(none.failure, PngFailure::NoMemory);
    EXPECT_TRUE(none.bytes.empty());
    EXPECT_EQ(none.reason, std::strerror(ENOMEM));
    const PictureDrawing drawing{&refused, FitPicture({80, 24, 8, 16}, 0), 8, 16,
                                 SymbolColours::TrueColour};
    EXPECT_EQ(DrawKitty(drawing), "");
    EXPECT_EQ(DrawIterm(drawing), "");
    const ScreenPicture card480 = Card(480);
    EXPECT_TRUE(DrawKitty({&card480, drawing.box, 8, 16, SymbolColours::TrueColour})
                    .starts_with("\x1b[1;9H\x1b_Ga=T,"));
}

}  // namespace
}  // namespace imglook
