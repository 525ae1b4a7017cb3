// The fit set-up in the test process: the mode fit chooses and the palette
// of each layout, the CGA's palette information, a file without palette
// information, and what cannot be decoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display_mode.h"
#include "display/fit_test_support.h"
#include "display/layout_note.h"
#include "display/pixel_layout.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

using fit_test::DecodeFile;
using fit_test::LayoutHeader;

// The first count of the 16 standard colours.
std::vector<Rgb> FirstStandardColours(size_t count) {
    std::vector<Rgb> colours;
    for (const auto& [red, green, blue] : StandardColours()) {
        // Stops once count colours are taken; a count above the number of standard colours gives
        // them all.
        if (colours.size() == count) break;
        colours.push_back({red, green, blue});
    }
    return colours;
}

// Decodes one tiny file per case and then reads the palette that the decoding left in the shared
// adapter; the pixels it returns are not looked at.
TEST(FitDisplay, TheColoursOfAnEightBitFile) {
    const test::TempDir dir;
    const PcxHeader h = LayoutHeader(8, 1, 2, 1, 2);
    std::vector<uint8_t> trailer(769);
    trailer[0] = 0x0C;
    // Entry n is the grey 255 - n, the reverse of the fallback's grey levels, so the two palettes
    // cannot be confused at the indexes checked.
    for (size_t i = 1; i < trailer.size(); ++i)
        trailer[i] = static_cast<uint8_t>(255 - (i - 1) / 3);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool colours;  // the trailer's, else grey
    };
    std::vector<uint8_t> withTrailer{5, 7};
    withTrailer.insert(withTrailer.end(), trailer.begin(), trailer.end());
    std::vector<uint8_t> noMark = withTrailer;
    // Index 2 is where the mark stands, behind the two pixel bytes; only that byte differs from
    // the valid file.
    noMark[2] = 0x0B;
    // Starts with the mark's value, but with the header the file has only 132 bytes, too few for
    // 769 to be counted back from its end.
    const std::vector<uint8_t> shortFile{0x0C, 1, 2, 3};
    // With 768 bytes behind the header the file has 896, and 769 before its end is offset 127, the
    // header's last byte. The mark itself stands at 128 and must not count.
    std::vector<uint8_t> tooShort(trailer.begin(), trailer.end() - 1);  // mark at 128 - 1
    // The last case is the limit on the valid side: 128 + 769 bytes put the mark at offset 128,
    // the first byte after the header, and it is accepted.
    const Case cases[] = {
        {"a trailer", withTrailer, true},
        {"no mark", noMark, false},
        {"a short file", shortFile, false},
        {"a mark before the data", tooShort, false},
        {"a trailer right behind the header", trailer, true},
    };
    for (const Case& c : cases) {
        DecodeFile(dir.Write("t.pcx", PcxFileBytes(h, c.data)), h, PixelLayout::Indexed8x1);
        const DisplayAdapter& a = Adapter();
        EXPECT_EQ(a.mode, VideoMode::Graphics320x200x256) << c.what;
        for (const int index : {0, 5, 255}) {
            const int byte = c.colours ? 255 - index : index;
            // The palette keeps 6 bits of each channel, and the shown value is scaled back with
            // rounding. The trailer's entry 5 is 250: 250 >> 2 is 62, and (62 * 255 + 31) / 63
            // gives 251. Grey level 5 becomes 1 and is shown as 4.
            const auto shown = static_cast<uint8_t>(((byte >> 2) * 255 + 31) / 63);
            EXPECT_EQ(ShownColour(a, index), (Rgb{shown, shown, shown})) << c.what << ": " << index;
        }
    }
}

// Gives each header a colour map and a version, and checks the mode chosen and the colours shown,
// including the cases in which the map is passed over for a default palette.
TEST(FitDisplay, TheColoursOfAFewColours) {
    // Only as many colours are checked as shown lists, so a case may leave out the rest of its
    // palette. Mode and version hold for the cases that do not name them.
    struct Case {
        const char* what;
        int bitsPerPixel, planes;
        std::vector<uint8_t> map;  // the first bytes of the colour map, the rest 0
        std::vector<Rgb> shown;
        VideoMode mode = VideoMode::Graphics320x200;
        uint8_t version = 5;
    };
    // The map starts at header byte 16, so its first byte and its fourth carry the CGA's settings.
    // In {0x10, 0, 0, 0x60} the 1 picks blue as the background, and 0x60 sets the bits for palette
    // 1 and for bright. 0xC0 sets colour burst off and palette 1. The same four bytes followed by
    // a 255 further on are taken as RGB triples instead, and under version 3 they are ignored, so
    // the background is black.
    const Case cases[] = {
        // 320x200 reads a register as red, green, blue and intensity: the
        // levels (2,1,0) are red with the intensity, (0,0,3) blue without.
        {"the header's two", 1, 1, {200, 60, 30, 0, 0, 255}, {{255, 85, 85}, {0, 0, 170}}},
        {"the header's two, one blue", 1, 1, {0, 85, 170, 0, 0, 0}, {{85, 85, 255}, {0, 0, 0}}},
        {"the brown of the CGA", 1, 1, {0, 0, 0, 170, 170, 0}, {{0, 0, 0}, {170, 85, 0}}},
        {"none: black and white", 1, 1, {}, {{0, 0, 0}, {255, 255, 255}}},
        {"two alike: black and white",
         1,
         1,
         {9, 9, 9, 9, 9, 9, 255, 255, 255},
         {{0, 0, 0}, {255, 255, 255}}},
        {"two that the mode shows as one: black and white",
         1,
         1,
         {15, 15, 15, 14, 14, 14},
         {{0, 0, 0}, {255, 255, 255}}},
        {"two that only the intensity would part: black and white",
         1,
         1,
         {0, 0, 85, 0, 0, 0},
         {{0, 0, 0}, {255, 255, 255}}},
        {"none: the standard colours", 1, 4, {}, FirstStandardColours(7)},
        {"the header's four",
         1,
         2,
         {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0},
         {{0, 0, 0}, {170, 0, 0}, {0, 0, 0}}},
        // The CGA's palette information: byte 16's high four bits and byte 19.
        {"the CGA's palette 0, dim, on black",
         2,
         1,
         {},
         {{0, 0, 0}, {0, 170, 0}, {170, 0, 0}, {170, 85, 0}},
         VideoMode::GraphicsCga320x200},
        {"the CGA's palette 1, bright, on blue",
         2,
         1,
         {0x10, 0, 0, 0x60},
         {{0, 0, 170}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}},
         VideoMode::GraphicsCga320x200},
        {"the CGA's colour burst off, on light grey",
         2,
         1,
         {0x70, 0, 0, 0xC0},
         {{170, 170, 170}, {0, 170, 170}, {170, 0, 0}, {170, 170, 170}},
         VideoMode::GraphicsCga320x200},
        {"the CGA's black and yellow",
         1,
         1,
         {0xE0},
         {{0, 0, 0}, {255, 255, 85}},
         VideoMode::GraphicsCga640x200},
        {"an RGB map of 4 colours",
         2,
         1,
         {0x10, 0, 0, 0x60, 0, 0, 0, 0, 255},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 170}},
         VideoMode::Graphics320x200},
        // Without palette information: the mode's default palette.
        {"version 3, 4 colours",
         2,
         1,
         {0x10, 0, 0, 0x60},
         {{0, 0, 0}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}},
         VideoMode::GraphicsCga320x200,
         3},
        {"version 3, 2 colours",
         1,
         1,
         {200, 60, 30, 0, 0, 255},
         {{0, 0, 0}, {255, 255, 255}},
         VideoMode::GraphicsCga640x200,
         3},
        {"version 3, 16 colours",
         1,
         4,
         {200, 60, 30, 0, 0, 255},
         FirstStandardColours(10),
         VideoMode::Graphics320x200,
         3},
    };
    const test::TempDir dir;
    for (const Case& c : cases) {
        PcxHeader h = LayoutHeader(c.bitsPerPixel, c.planes, 8, 1, 4);
        // Cleared first, so that bytes past the case's own are 0 whatever LayoutHeader put there;
        // a stray one could turn CGA settings into an RGB map.
        h.colorMap = {};
        h.version = c.version;
        std::copy(c.map.begin(), c.map.end(), h.colorMap.begin());
        // Taken without a check, so each case needs a layout that can be decoded. Its 4 bytes per
        // line are enough for 8 pixels of 1 or 2 bits.
        const PixelLayout layout = *DecodableLayout(h);
        // No image data follows the header; the mode and the palette must be set all the same.
        DecodeFile(dir.Write("c.pcx", PcxFileBytes(h, {})), h, layout);
        EXPECT_EQ(Adapter().mode, c.mode) << c.what;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(ShownColour(Adapter(), static_cast<int>(i)), c.shown[i])
                << c.what << ": " << i;
        }
    }
}

// Walks the limits between modes: a picture that just fits keeps the mode, and one more column or
// row moves it up, as 320 to 321 columns moves two colours from 320x200 to 640x200.
TEST(FitDisplay, TheSmallestModeThatHoldsThePictureAndShowsItsColours) {
    struct Case {
        int bitsPerPixel, planes, width, height;
        VideoMode mode;
    };
    using V = VideoMode;
    // A picture with few colours may land in a 256-colour mode when that is the next size up, as
    // 351 rows do in 640x400. Past 1280x1024 the largest mode is taken, though it cannot hold the
    // whole picture.
    const Case cases[] = {
        {1, 1, 320, 200, V::Graphics320x200},
        {1, 1, 321, 200, V::Graphics640x200},
        {1, 4, 320, 201, V::Graphics640x350},
        {1, 4, 640, 350, V::Graphics640x350},
        {1, 4, 1, 351, V::Graphics640x400x256},
        {1, 4, 1, 401, V::Graphics640x480},
        {4, 1, 641, 1, V::Graphics800x600},
        {4, 1, 800, 600, V::Graphics800x600},
        {1, 3, 801, 1, V::Graphics1024x768},
        {1, 1, 1024, 768, V::Graphics1024x768},
        {1, 4, 1025, 1, V::Graphics1280x1024x256},
        {2, 1, 4000, 4000, V::Graphics1280x1024x256},
        {8, 1, 320, 200, V::Graphics320x200x256},
        {8, 1, 320, 201, V::Graphics640x400x256},
        {8, 1, 640, 401, V::Graphics640x480x256},
        {8, 1, 641, 480, V::Graphics800x600x256},
        {8, 1, 1024, 601, V::Graphics1024x768x256},
        {8, 1, 1280, 1024, V::Graphics1280x1024x256},
        {8, 1, 9999, 10, V::Graphics1280x1024x256},
        {8, 3, 1, 1, V::Graphics640x480Direct},
        {8, 3, 640, 481, V::Graphics800x600Direct},
        {8, 3, 1024, 768, V::Graphics1024x768Direct},
        {8, 3, 1025, 768, V::Graphics1280x1024Direct},
        {8, 4, 2000, 2000, V::Graphics1280x1024Direct},
    };
    for (const Case& c : cases) {
        // Lines of 10000 bytes are long enough for every width here, up to 9999 pixels of 8 bits,
        // so no case is refused for short lines.
        const PcxHeader h = LayoutHeader(c.bitsPerPixel, c.planes, c.width, c.height, 10000);
        const std::optional<PixelLayout> layout = DecodableLayout(h);
        ASSERT_TRUE(layout);
        EXPECT_EQ(FitMode(h, *layout), c.mode)
            << c.bitsPerPixel << "x" << c.planes << " " << c.width << "x" << c.height;
        // ChosenMode must pass on what FitMode found when the user asks for fit.
        EXPECT_EQ(ChosenMode(h, ModeChoice::Fit), c.mode);
    }
}

// Layouts the format does not define, and headers no picture fits, are not
// decoded: the run falls back to four planes and says so.
TEST(FitDisplay, WhatCannotBeDecodedAndWhatTheNoteSays) {
    // The notes expected in the default run and under fit. An empty fitNote also says that the
    // layout can be decoded, so it must be filled in for each case that cannot.
    struct Case {
        int bitsPerPixel, planes, width, height, bytesPerLine;
        int16_t vRes;
        std::string defaultNote, fitNote;
    };
    const std::string fit = "; IMGLOOK_MODE=fit shows the picture they hold";
    const std::string four = "shown as 4 planes of 1 bit";
    // The offer of IMGLOOK_MODE=fit appears only where fit would work. The 3-bit case has the 120
    // bytes that 320 pixels need, so its layout alone is at fault; the case with 319 bytes has a
    // good layout but is one byte short. A width of 0 gives no note by default, since the planes
    // and the resolution are in order, and one only under fit.
    const Case cases[] = {
        {1, 4, 640, 480, 80, 480, "", ""},
        {1, 4, 640, 480, 80, 72,
         "has the vertical resolution 72, which names no display mode; "
         "IMGLOOK_MODE=fit shows the picture it holds",
         ""},
        {8, 1, 320, 200, 320, 350, "holds 8-bit pixels in 1 plane, " + four + fit, ""},
        {8, 3, 320, 200, 320, 300,
         "holds 8-bit pixels in 3 planes and has the vertical resolution "
         "300, which names no display mode" +
             fit,
         ""},
        {3, 1, 320, 200, 120, 350, "holds 3-bit pixels in 1 plane, " + four,
         "holds 3-bit pixels in 1 plane, a layout the PCX format does not define; " + four},
        {8, 2, 320, 200, 320, 480, "holds 8-bit pixels in 2 planes, " + four,
         "holds 8-bit pixels in 2 planes, a layout the PCX format does not define; " + four},
        {1, 0, 320, 200, 40, 480, "holds 1-bit pixels in 0 planes, " + four,
         "holds 1-bit pixels in 0 planes, a layout the PCX format does not define; " + four},
        {8, 1, 320, 200, 319, 480, "holds 8-bit pixels in 1 plane, " + four,
         "holds 8-bit pixels in 1 plane in scan lines of 319 bytes, too short for its width of "
         "320 pixels; " +
             four},
        {1, 4, 0, 200, 80, 480, "", "holds no pixels between its corners; " + four},
    };
    for (const Case& c : cases) {
        PcxHeader h = LayoutHeader(c.bitsPerPixel, c.planes, c.width, c.height, c.bytesPerLine);
        h.vRes = c.vRes;
        const bool decodable = c.fitNote.empty();
        EXPECT_EQ(DecodableLayout(h).has_value(), decodable) << c.defaultNote;
        EXPECT_EQ(LayoutNote(h, ModeChoice::Header), c.defaultNote);
        EXPECT_EQ(LayoutNote(h, ModeChoice::Fit), c.fitNote);
        EXPECT_EQ(LayoutNote(h, ModeChoice::Mode350), "") << "the user chose the mode";
        if (!decodable) {
            // Fit still has to name a mode when it cannot decode: one of the two with four planes.
            // An empty optional equals neither, so a missing choice fails as well.
            const std::optional<VideoMode> mode = ChosenMode(h, ModeChoice::Fit);
            EXPECT_TRUE(mode == VideoMode::Graphics640x350 || mode == VideoMode::Graphics640x480);
        }
    }
}

}  // namespace
}  // namespace imglook
