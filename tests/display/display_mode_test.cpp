#include "display/display_mode.h"

#include <gtest/gtest.h>

#include "pcx_writer.h"
#include "platform/program.h"
#include "support/run_harness.h"

namespace imglook {
namespace {

TEST(Palette, ConversionExamples) {
    struct Case {
        int16_t r, g, b;
        int32_t ega, vga;
    };
    for (const Case& c : {Case{0, 0, 0, 0x00, 0x000000}, Case{170, 85, 0, 0x14, 0x00152A},
                          Case{85, 85, 255, 0x39, 0x3F1515}, Case{255, 255, 255, 0x3F, 0x3F3F3F},
                          Case{255, 0, 0, 0x24, 0x00003F}, Case{42, 43, 128, 0x11, 0x200A0A},
                          Case{128, 64, 32, 0x14, 0x081020}}) {
        EXPECT_EQ(EgaPaletteValue(c.r, c.g, c.b), c.ega) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(VgaPaletteValue(c.r, c.g, c.b), c.vga) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(Palette, LevelBounds) {
    struct Case {
        int16_t x;
        int32_t redBits;  // the red bits of the EGA value
        int32_t dac;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{3, 0, 0}, Case{4, 0, 1}, Case{42, 0, 10},
                          Case{43, 0x20, 10}, Case{127, 0x20, 31}, Case{128, 0x04, 32},
                          Case{212, 0x04, 53}, Case{213, 0x24, 53}, Case{255, 0x24, 63}}) {
        EXPECT_EQ(EgaPaletteValue(c.x, 0, 0), c.redBits) << c.x;
        EXPECT_EQ(VgaPaletteValue(c.x, 0, 0), c.dac) << c.x;
    }
}

TEST(Palette, StandardColoursGiveTheDefaultEgaPalette) {
    const auto map = StandardColorMap();
    const int32_t expected[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(EgaPaletteValue(map[3 * i], map[3 * i + 1], map[3 * i + 2]), expected[i]) << i;
    }
}

TEST(SetUpDisplay, VerticalResolutionAloneChoosesTheMode) {
    struct Case {
        int16_t vRes;
        int height;  // the picture's own
        std::optional<VideoMode> mode;
    };
    std::string out;
    for (const Case& c :
         {Case{350, 350, VideoMode::Graphics640x350}, Case{480, 480, VideoMode::Graphics640x480},
          Case{480, 200, VideoMode::Graphics640x480}, Case{350, 480, VideoMode::Graphics640x350},
          Case{0, 480, {}}, Case{200, 200, {}}, Case{349, 350, {}}, Case{351, 350, {}},
          Case{768, 480, {}}, Case{-350, 350, {}}, Case{400, 480, {}}}) {
        test::StartConsoleOnly(&out);
        ClearScreen();
        PcxHeader h = StandardHeader(c.height);
        h.vRes = c.vRes;
        DisplayTables tables;
        const auto mode = SetUpDisplay(h, tables);
        EXPECT_EQ(mode, c.mode) << c.vRes;
        const DisplayAdapter& a = Program().adapter;
        if (c.mode) {
            EXPECT_EQ(a.mode, *c.mode);
            EXPECT_EQ(ShownColour(a, 12), (Rgb{255, 85, 85})) << "the colour map is loaded";
        } else {
            EXPECT_EQ(a.mode, VideoMode::Text80x25) << c.vRes;
            EXPECT_EQ(ScreenLine(Program().screen, 1), "This file can not be displayed.");
            EXPECT_EQ(Program().screen.line, 2);
        }
    }
}

TEST(SetUpDisplay, ColourMapBecomesThePalette) {
    std::string out;
    for (int height : {350, 480}) {
        test::StartConsoleOnly(&out);
        PcxHeader h = StandardHeader(height);
        h.colorMap[0] = 128;  // entry 0: (128, 64, 32)
        h.colorMap[1] = 64;
        h.colorMap[2] = 32;
        DisplayTables tables;
        ASSERT_TRUE(SetUpDisplay(h, tables));
        const Rgb expected = height == 350 ? Rgb{170, 85, 0} : Rgb{130, 65, 32};
        EXPECT_EQ(ShownColour(Program().adapter, 0), expected) << height;
        EXPECT_EQ(tables.paletteValues[0], height == 350 ? 0x14 : 0x081020);
        EXPECT_EQ(tables.colorBytes[0], 128);
    }
}

}  // namespace
}  // namespace imglook
