/*
 * Checks the model of the display adapter: video modes, four-plane memory and palette. Stores go
 * to the planes chosen by the map mask, and a pixel's colour number is put together from one bit
 * of each plane, then looked up through the palette registers. Setting a mode resets all of this,
 * so each test sets its mode before it stores or loads anything.
 */
#include "platform/machine/adapter.h"

#include <gtest/gtest.h>

#include "platform/machine/failure.h"
#include "platform/run/program.h"
#include "support/run_harness.h"

namespace imglook {
namespace {

// The byte at offset of plane p (0 to 3); 0 outside the planar modes.
uint8_t PlaneByte(const DisplayAdapter& a, int plane, uint16_t offset) {
    if (ModeFacts(a.mode).memory != VideoMemory::Planes || a.memory.empty()) return 0;
    // The planes lie one after another: offset 10 of plane 2 is at 2 * kPlaneSize + 10.
    return a.memory[static_cast<size_t>(plane * kPlaneSize + offset)];
}

TEST(Adapter, ModeSwitchClearsAndLoadsDefaults) {
    std::string out;
    test::StartConsoleOnly(&out);
    SetVideoMode(VideoMode::Graphics640x350);
    // Leaves something in memory, so that the zeros after the next mode switch prove a clear.
    FillVideoBytes(0, 0xFF, 1000);
    SetVideoMode(VideoMode::Graphics640x480);
    // A reference to the live adapter, so the checks after the second switch see the new mode
    // through it.
    const DisplayAdapter& a = Adapter();
    for (int p = 0; p < kPlaneCount; ++p) EXPECT_EQ(PlaneByte(a, p, 10), 0);
    EXPECT_EQ(a.mapMask, 0x0F);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.paletteRegisters[static_cast<size_t>(i)], i);
    EXPECT_EQ(ShownColour(a, 6), (Rgb{170, 85, 0}));
    EXPECT_EQ(ShownColour(a, 9), (Rgb{85, 85, 255}));
    SetVideoMode(VideoMode::Graphics640x350);
    // The two modes reach the same brown by different ways: here the register itself holds the
    // colour bits, while in 640x480 register 6 just holds 6.
    EXPECT_EQ(a.paletteRegisters[6], 0x14);
    EXPECT_EQ(ShownColour(a, 6), (Rgb{170, 85, 0}));
    EXPECT_EQ(ShownColour(a, 8), (Rgb{85, 85, 85}));
}

TEST(Adapter, StoresGoThroughTheMapMask) {
    std::string out;
    test::StartConsoleOnly(&out);
    SetVideoMode(VideoMode::Graphics640x480);
    // Bits 0 and 2 are set, so the store reaches planes 0 and 2 and leaves 1 and 3 alone.
    SetMapMask(0x05);
    WriteVideoByte(100, 0xAB);
    SetMapMask(0x02);
    FillVideoBytes(65535, 0xCD, 3);  // wraps to offsets 0 and 1
    const DisplayAdapter& a = Adapter();
    EXPECT_EQ(PlaneByte(a, 0, 100), 0xAB);
    EXPECT_EQ(PlaneByte(a, 1, 100), 0);
    EXPECT_EQ(PlaneByte(a, 2, 100), 0xAB);
    EXPECT_EQ(PlaneByte(a, 3, 100), 0);
    EXPECT_EQ(PlaneByte(a, 1, 65535), 0xCD);
    EXPECT_EQ(PlaneByte(a, 1, 0), 0xCD);
    EXPECT_EQ(PlaneByte(a, 1, 1), 0xCD);
    EXPECT_EQ(PlaneByte(a, 1, 2), 0);
    EXPECT_EQ(PlaneByte(a, 0, 0), 0);
    // A pixel's index is its bits in planes 0 to 3, bit 7 leftmost.
    SetMapMask(0x0F);
    // Clears offset 0 in all planes first; the fill above left 0xCD in plane 1, which would add to
    // the index.
    WriteVideoByte(0, 0);
    SetMapMask(0x09);
    WriteVideoByte(0, 0x80);
    // Mask 0x09 sets the leftmost bit in planes 0 and 3: 1 + 8 = 9. The next pixel is bit 6, still
    // 0 in every plane.
    EXPECT_EQ(IndexedScreen(a)[0], 9);
    EXPECT_EQ(IndexedScreen(a)[1], 0);
}

TEST(Adapter, PaletteValuesOutOfRangeAreRefused) {
    struct Case {
        VideoMode mode;
        int32_t value;
        bool fits;
    };
    // In 640x350 a value is one number from 0 to 63. In 640x480 it is three bytes of at most 0x3F
    // each, so 0x40 in the lowest byte is too much, and so is anything above the third byte.
    for (const Case& c :
         {Case{VideoMode::Graphics640x350, 63, true}, Case{VideoMode::Graphics640x350, 64, false},
          Case{VideoMode::Graphics640x350, -1, false},
          Case{VideoMode::Graphics640x480, 0x3F3F3F, true},
          Case{VideoMode::Graphics640x480, 0x000040, false},
          Case{VideoMode::Graphics640x480, 0x3F3F40, false},
          Case{VideoMode::Graphics640x480, 0x01000000, false}}) {
        std::array<int32_t, 16> values{};
        // Put in the last entry, so the check has to go through all sixteen to find it.
        values[15] = c.value;
        EXPECT_EQ(PaletteFits(c.mode, values), c.fits) << c.value;
    }
}

TEST(Adapter, RefusedPaletteEndsTheRun) {
    std::string output;
    const int status = test::RunBody(
        [] {
            SetVideoMode(VideoMode::Graphics640x350);
            std::array<int32_t, 16> values{};
            // One above the limit of 63 in this mode. The load raises a failure, which ends the
            // body with status 1.
            values[3] = 64;
            LoadPalette(values, CallSite::PaletteLoad);
        },
        &output);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, FailureReport(FailureCode::IllegalFunctionCall, CallSite::PaletteLoad));
    EXPECT_EQ(Adapter().mode, VideoMode::Text80x25) << "the end restores text mode";
}

}  // namespace
}  // namespace imglook
