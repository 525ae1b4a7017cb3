// The indexed PNG, or why it could not be made; the forms that send it draw
// nothing without it, so that the presenter draws their fallback.
#include "render/png_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "render/iterm.h"
#include "render/kitty.h"
#include "render/picture_box.h"
#include "support/linked_libpng.h"
#include "test_pictures.h"

namespace imglook {
namespace {

TEST(Png, MadeOrWhyNot) {
    const PngFunctions* libpng = test::LinkedLibpng();
    const IndexedPngResult card = IndexedPng(Card(480), libpng);
    EXPECT_EQ(card.failure, PngFailure::None);
    EXPECT_EQ(card.reason, "");
    ASSERT_GE(card.bytes.size(), 8u);
    EXPECT_EQ(std::string(card.bytes.begin(), card.bytes.begin() + 8), "\x89PNG\r\n\x1a\n");

    // A picture without lines, which libpng refuses as it does when an
    // allocation fails: the one failure a picture in memory meets.
    const ScreenPicture refused;
    const IndexedPngResult none = IndexedPng(refused, libpng);
    EXPECT_EQ(none.failure, PngFailure::NoMemory);
    EXPECT_TRUE(none.bytes.empty());
    EXPECT_EQ(none.reason, std::strerror(ENOMEM));
    PictureDrawing drawing{&refused, FitPicture({80, 24, 8, 16}, 0), 8, 16,
                           SymbolColours::TrueColour};
    drawing.libpng = libpng;
    EXPECT_EQ(DrawKitty(drawing), "");
    EXPECT_EQ(DrawIterm(drawing), "");
    const ScreenPicture card480 = Card(480);
    drawing.picture = &card480;
    EXPECT_TRUE(DrawKitty(drawing).starts_with("\x1b[1;9H\x1b_Ga=T,"));

    // Without libpng's functions: no PNG, and the forms that send one draw
    // nothing, so that their fallback does.
    const IndexedPngResult unloaded = IndexedPng(card480, nullptr);
    EXPECT_EQ(unloaded.failure, PngFailure::NoLibrary);
    EXPECT_TRUE(unloaded.bytes.empty());
    drawing.libpng = nullptr;
    EXPECT_EQ(DrawKitty(drawing), "");
    EXPECT_EQ(DrawIterm(drawing), "");
}

}  // namespace
}  // namespace imglook
