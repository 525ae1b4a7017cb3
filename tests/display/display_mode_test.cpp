/*
 * Checks how a picture's header becomes a palette and a video mode, from single conversions up to
 * whole runs. The palette functions are called directly on colour values. SetUpDisplay and
 * ChosenMode get a standard header with a few fields changed; before each SetUpDisplay call
 * StartConsoleOnly runs, and the adapter and console are inspected afterwards. The built program
 * is then run on files written for the purpose, and its exit status, text, snapshot and error
 * output must agree on the same outcome.
 */
#include "display/display_mode.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pcx_writer.h"
#include "platform/run/program.h"
#include "support/png_file.h"
#include "support/pty_session.h"
#include "support/run_harness.h"
#include "support/temp_dir.h"
#include "support/waiting.h"

namespace imglook {
namespace {

// (170, 85, 0) traced: red at the EGA's level 2 sets 04h and green at level 1 sets 10h, together
// 14h. For the VGA each component is divided by 4 and packed with red lowest: 42 is 2Ah and 21 is
// 15h, so 00152Ah.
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

// The EGA value has four levels, by the nearest multiple of 85: 0 to 42, 43 to 127, 128 to 212 and
// 213 to 255. The DAC value drops the low two bits, so 3 gives 0 and 4 gives 1.
TEST(Palette, LevelBounds) {
    struct Case {
        int16_t x;
        int32_t redBits;  // the red bits of the EGA value
        int32_t dac;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{3, 0, 0}, Case{4, 0, 1}, Case{42, 0, 10},
                          Case{43, 0x20, 10}, Case{127, 0x20, 31}, Case{128, 0x04, 32},
                          Case{212, 0x04, 53}, Case{213, 0x24, 53}, Case{255, 0x24, 63}}) {
        // Green and blue are 0, so the whole value is red's.
        EXPECT_EQ(EgaPaletteValue(c.x, 0, 0), c.redBits) << c.x;
        EXPECT_EQ(VgaPaletteValue(c.x, 0, 0), c.dac) << c.x;
    }
}

TEST(Palette, StandardColoursGiveTheDefaultEgaPalette) {
    const auto map = StandardColorMap();
    // Entry 6 is 14h, not 06h: its green is at the lower level, which makes brown.
    const int32_t expected[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(EgaPaletteValue(map[3 * i], map[3 * i + 1], map[3 * i + 2]), expected[i]) << i;
    }
}

TEST(SetUpDisplay, VerticalResolutionAloneChoosesTheMode) {
    struct Case {
        int16_t vRes;
        // Differs from vRes in some cases, to show that the height has no say.
        int height;  // the picture's own
        // Empty when the file is refused.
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
        const DisplayAdapter& a = Adapter();
        if (c.mode) {
            EXPECT_EQ(a.mode, *c.mode);
            EXPECT_EQ(ShownColour(a, 12), (Rgb{255, 85, 85})) << "the colour map is loaded";
        } else {
            // A refusal stays in text mode, where its message can be read.
            EXPECT_EQ(a.mode, VideoMode::Text80x25) << c.vRes;
            EXPECT_EQ(ScreenLine(Console().screen, 1), "This file can not be displayed.");
            EXPECT_EQ(Console().screen.line, 2);
        }
    }
}

// A layout that fit cannot decode (8 bits in 2 planes) is shown as four
// planes of one bit: in the mode its vertical resolution names, else by the
// picture's lines.
TEST(ModeChoice, FitGoesByThePicturesLinesForALayoutItCannotDecode) {
    struct Case {
        int16_t vRes, yMin, yMax;
        VideoMode mode;
    };
    constexpr auto k350 = VideoMode::Graphics640x350, k480 = VideoMode::Graphics640x480;
    // Lines count as yMax - yMin + 1, so 10 to 359 is 350 lines and still fits the lower mode,
    // while 351 lines do not. A picture without lines takes the lower mode and one of 65536 lines
    // the higher; a vRes of 350 or 480 wins over the count.
    for (const Case& c : {Case{300, 0, 349, k350}, Case{300, 0, 350, k480}, Case{72, 10, 359, k350},
                          Case{72, 10, 360, k480}, Case{0, 0, 0, k350}, Case{96, 100, 0, k350},
                          Case{96, -32768, 32767, k480}, Case{150, 0, 1000, k480},
                          Case{350, 0, 479, k350}, Case{480, 0, 99, k480}}) {
        PcxHeader h = StandardHeader(480);
        h.bitsPerPixel = 8;
        h.colorPlanes = 2;
        h.vRes = c.vRes;
        h.yMin = c.yMin;
        h.yMax = c.yMax;
        EXPECT_EQ(ChosenMode(h, ModeChoice::Fit), c.mode)
            << c.vRes << ": lines " << c.yMin << " to " << c.yMax;
    }
}

std::string FileNamed(int16_t vRes) {
    std::string name = "v";
    name += std::to_string(vRes);
    name += ".pcx";
    return name;
}

// The built program with each IMGLOOK_MODE against files whose vertical
// resolution is 72, 300, 350, 480 and 0, at a terminal and headless: the
// refusal, or the mode that the snapshot shows (under fit the one that holds
// the picture, whatever its vertical resolution).
TEST(ModeChoice, EachValueForEachResolution) {
    test::TempDir dir;
    struct File {
        int16_t vRes;
        int lines;  // the picture's height
    };
    // Heights disagree with the resolutions, so that header and fit choose differently: the file
    // of 350 holds 480 lines and that of 480 holds 350. 351 lines are one too many for the
    // 350-line mode, and fit then takes one of 400 lines.
    const File files[] = {{72, 350}, {300, 480}, {350, 480}, {480, 350}, {0, 351}};
    for (const File& f : files) {
        PcxHeader h = StandardHeader(f.lines);
        h.vRes = f.vRes;
        dir.Write(FileNamed(f.vRes), PcxFileBytes(h, EncodePlanes(TestCard(f.lines))));
    }
    // For the headless runs: one key for the prompt, one to leave the picture.
    dir.Write("keys", std::string("kk"));
    struct Case {
        int16_t vRes;
        std::string choice;
        int height;  // the mode's; 0 when the file is refused
    };
    // clang-format off
    const Case cases[] = {
        {72, "header", 0},    {72, "350", 350},  {72, "480", 480},  {72, "fit", 350},
        {300, "header", 0},   {300, "350", 350}, {300, "480", 480}, {300, "fit", 480},
        {350, "header", 350}, {350, "350", 350}, {350, "480", 480}, {350, "fit", 480},
        {480, "header", 480}, {480, "350", 350}, {480, "480", 480}, {480, "fit", 350},
        {0, "header", 0},     {0, "350", 350},   {0, "480", 480},   {0, "fit", 400},
        {72, "", 0},          {72, "FIT", 0},
    };
    // clang-format on
    constexpr char kRefusal[] = "This file can not be displayed.";
    for (const Case& c : cases) {
        for (const bool atTerminal : {true, false}) {
            SCOPED_TRACE(testing::Message() << "vRes " << c.vRes << ", IMGLOOK_MODE=" << c.choice
                                            << (atTerminal ? ", at a terminal" : ", headless"));
            const std::string snapshot = dir.Join("snap.png");
            // Left over from the run before, it would satisfy WaitForFile too early and fail the
            // check that a refusal writes none.
            std::filesystem::remove(snapshot);
            test::PtyOptions o;
            o.args = {FileNamed(c.vRes)};
            o.workingDir = dir.path();
            o.stderrFile = dir.Join("err.txt");
            o.pixelWidth = 640;  // the cell size known: no query of it
            o.pixelHeight = 400;
            o.extraEnv = {"IMGLOOK_MODE=" + c.choice, "IMGLOOK_DISPLAY=symbols",
                          "IMGLOOK_SNAPSHOT=" + snapshot};
            if (!atTerminal) {
                o.stdinFile = dir.Join("keys");
                o.stdoutToPipe = true;
            }
            test::PtySession s(o);
            if (atTerminal) {
                ASSERT_TRUE(s.WaitFor("Hit a key to display the file....")) << s.Screen();
                s.Send("k");
                if (c.height == 0) {
                    EXPECT_TRUE(s.WaitFor(kRefusal)) << s.Screen();
                } else {
                    // The second key ends the picture, so it is held back until the snapshot
                    // exists.
                    ASSERT_TRUE(test::WaitForFile(snapshot)) << s.Screen();
                    s.Send("k");
                }
            }
            EXPECT_EQ(WEXITSTATUS(s.Wait()), c.height == 0 ? 3 : 0) << "3: can not be displayed";
            const std::string text = atTerminal ? s.Screen() : s.PipedOutput();
            // The message must appear in a refused run and be absent from the others.
            EXPECT_EQ(text.find(kRefusal) != std::string::npos, c.height == 0) << text;
            if (c.height != 0) {
                EXPECT_EQ(test::ReadPng(snapshot).height, c.height);
            } else {
                EXPECT_FALSE(std::filesystem::exists(snapshot));
            }
            // Case matters in the value: FIT is reported and falls back to header, while an empty
            // value does so in silence.
            std::string errors =
                c.choice == "FIT" ? "imglook: IMGLOOK_MODE: unknown mode, using header\n" : "";
            // A default run that refuses the file says why and what fit would
            // do, in the refusal's one line.
            const bool header = c.choice == "header" || c.choice.empty() || c.choice == "FIT";
            if (c.height == 0) {
                errors += "imglook: This file can not be displayed: " + FileNamed(c.vRes);
                if (header) {
                    errors += " (it has the vertical resolution " + std::to_string(c.vRes) +
                              ", which names no display mode; IMGLOOK_MODE=fit shows the picture "
                              "it holds)";
                }
                errors += "\n";
            }
            // An exact match, so a run that shows its picture must leave the error output empty.
            EXPECT_EQ(test::ReadText(dir.Join("err.txt")), errors);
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
        // The 350-line mode takes the nearest EGA level, so 128, 64, 32 show as 170, 85, 0. The
        // 480-line mode keeps six bits, 32, 16 and 8 of 63, which scale back to 130, 65, 32.
        const Rgb expected = height == 350 ? Rgb{170, 85, 0} : Rgb{130, 65, 32};
        EXPECT_EQ(ShownColour(Adapter(), 0), expected) << height;
        EXPECT_EQ(tables.paletteValues[0], height == 350 ? 0x14 : 0x081020);
        // Kept as the header gives it, with no conversion.
        EXPECT_EQ(tables.colorBytes[0], 128);
    }
}

}  // namespace
}  // namespace imglook
