// IMGLOOK_MODE=fit with files in the CGA's layouts whose header holds the
// CGA's palette information (the colour select register's colour in the high
// four bits of byte 16; colour burst, palette and intensity in bits 7, 6 and
// 5 of byte 19), as the paint programs of the CGA's time wrote them: the
// snapshot of the built program, at the CGA mode's size, shows each pixel in
// the colour that the CGA's rule gives it. No decoder of today knows the
// rule, so the test computes it from the CGA's own tables.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "pcx_writer.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

using Colour = std::array<uint8_t, 3>;

// The CGA's 16 colours as an RGBI monitor shows them: the standard ones.
const std::array<Colour, 16> kCga = StandardColours();

// The colour numbers of indexes 1 to 3 in mode 04h (palette 0 and 1) and
// mode 05h (colour burst off), at low intensity; with the intensity, 8 more.
constexpr std::array<int, 3> kPalette0{2, 4, 6};
constexpr std::array<int, 3> kPalette1{3, 5, 7};
constexpr std::array<int, 3> kBurstOff{3, 4, 7};

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A picture of w x h in blocks of every index of a layout of `bits` bits a
// pixel in one plane, its header's colour map starting with the given bytes.
std::vector<uint8_t> CgaFile(int bits, int width, int height, std::vector<uint8_t> map,
                             uint8_t version = 5) {
    PcxHeader h = StandardHeader(height);
    h.version = version;
    h.bitsPerPixel = static_cast<uint8_t>(bits);
    h.colorPlanes = 1;
    h.xMax = static_cast<int16_t>(width - 1);
    h.hRes = 320;
    h.vRes = 200;
    h.bytesPerLine = static_cast<int16_t>((width * bits + 15) / 16 * 2);
    h.colorMap = {};
    std::copy(map.begin(), map.end(), h.colorMap.begin());
    std::vector<uint8_t> data;
    const int colours = 1 << bits;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> line(static_cast<size_t>(h.bytesPerLine), 0);
        for (int x = 0; x < width; ++x) {
            const int index = (x / 16 + y / 10) % colours;
            const int bit = x * bits;
            line[static_cast<size_t>(bit / 8)] |=
                static_cast<uint8_t>(index << (8 - bits - bit % 8));
        }
        EncodeBytes(data, line);
    }
    return PcxFileBytes(h, data);
}

struct Shot {
    int status = -1;
    test::RgbImage picture;
};

Shot Show(const test::TempDir& dir, const std::vector<uint8_t>& file) {
    dir.Write("cga.pcx", file);
    dir.Write("keys", std::string("kk"));
    Shot shot;
    shot.status =
        Shell("cd '" + dir.path() +
              "' && rm -f snap.png && env -i PATH=/usr/bin:/bin IMGLOOK_MODE=fit "
              "IMGLOOK_DISPLAY=none IMGLOOK_SNAPSHOT=snap.png setsid timeout 20 '" IMGLOOK_BINARY
              "' cga.pcx <keys >out.txt 2>err.txt");
    shot.picture = test::ReadPng(dir.Join("snap.png"));
    return shot;
}

// Each pixel of the picture's blocks in the colour of its index, the rest of
// the screen in index 0's.
int Mismatches(const test::RgbImage& shown, int bits, int width, int height,
               const std::array<int, 4>& numbers) {
    int wrong = 0;
    const int colours = 1 << bits;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const bool inside = x < width && y < height;
            const int index = inside ? (x / 16 + y / 10) % colours : 0;
            const Colour& want = kCga[static_cast<size_t>(numbers[static_cast<size_t>(index)])];
            const size_t at = 3 * (static_cast<size_t>(y * shown.width + x));
            for (size_t k = 0; k < 3; ++k) {
                if (shown.rgb[at + k] != want[k] && ++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": index " << index;
                }
            }
        }
    }
    return wrong;
}

TEST(CgaFiles, FourColoursInThePaletteTheHeaderNames) {
    const test::TempDir dir;
    for (const int background : {0, 1, 6, 15}) {
        for (const int bits19 : {0x00, 0x20, 0x40, 0x60, 0x80, 0xA0, 0xE0}) {
            SCOPED_TRACE(testing::Message()
                         << "background " << background << ", byte 19 " << std::hex << bits19);
            const std::array<int, 3>& set = (bits19 & 0x80) != 0   ? kBurstOff
                                            : (bits19 & 0x40) != 0 ? kPalette1
                                                                   : kPalette0;
            const int light = (bits19 & 0x20) != 0 ? 8 : 0;
            const std::array<int, 4> numbers{background, set[0] + light, set[1] + light,
                                             set[2] + light};
            const Shot s = Show(dir, CgaFile(2, 300, 190,
                                             {static_cast<uint8_t>(background << 4), 0, 0,
                                              static_cast<uint8_t>(bits19)}));
            EXPECT_EQ(s.status, 0);
            ASSERT_EQ(s.picture.width, 320) << "the CGA's 320x200";
            ASSERT_EQ(s.picture.height, 200);
            EXPECT_EQ(Mismatches(s.picture, 2, 300, 190, numbers), 0);
        }
    }
}

TEST(CgaFiles, TwoColoursBlackAndTheForeground) {
    const test::TempDir dir;
    for (const int foreground : {1, 6, 14, 15}) {
        SCOPED_TRACE(foreground);
        const Shot s = Show(dir, CgaFile(1, 640, 200, {static_cast<uint8_t>(foreground << 4)}));
        EXPECT_EQ(s.status, 0);
        ASSERT_EQ(s.picture.width, 640) << "the CGA's 640x200";
        ASSERT_EQ(s.picture.height, 200);
        EXPECT_EQ(Mismatches(s.picture, 1, 640, 200, {0, foreground, 0, 0}), 0);
    }
}

// Without palette information (version 3) the CGA modes' defaults: mode 04h
// light cyan, light magenta and white on black, mode 06h white on black.
TEST(CgaFiles, WithoutPaletteInformationTheModesDefault) {
    const test::TempDir dir;
    const Shot four = Show(dir, CgaFile(2, 320, 200, {0x40, 1, 2, 3, 4, 5}, 3));
    ASSERT_EQ(four.picture.width, 320);
    EXPECT_EQ(Mismatches(four.picture, 2, 320, 200, {0, 11, 13, 15}), 0);
    const Shot two = Show(dir, CgaFile(1, 600, 150, {0x40, 1, 2, 3, 4, 5}, 3));
    ASSERT_EQ(two.picture.width, 640);
    EXPECT_EQ(Mismatches(two.picture, 1, 600, 150, {0, 15, 0, 0}), 0);
}

// A file of the CGA's layout with a map of red, green and blue is no CGA
// file: it goes to a 16-colour mode, its colours read from the map.
TEST(CgaFiles, AnRgbMapIsNoPaletteInformation) {
    const test::TempDir dir;
    // (0,170,170) and (255,255,85): the CGA's cyan and yellow, as an EGA
    // register read as red, green, blue and intensity shows them.
    const Shot s =
        Show(dir, CgaFile(2, 320, 200, {0, 0, 0, 0, 170, 170, 255, 255, 85, 170, 0, 170}));
    EXPECT_EQ(s.status, 0);
    ASSERT_EQ(s.picture.width, 320);
    const test::PngFormat format = test::ReadPngFormat(dir.Join("snap.png"));
    EXPECT_EQ(format.palette.size(), 3u * 16) << "the 16-colour mode";
    EXPECT_EQ(Mismatches(s.picture, 2, 320, 200, {0, 3, 14, 5}), 0);
}

}  // namespace
}  // namespace imglook
