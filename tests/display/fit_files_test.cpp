// IMGLOOK_MODE=fit against PCX files that other programs wrote (netpbm's
// ppmtopcx, Pillow, ImageMagick, GIMP), in every layout they write: the snapshot
// of the built program holds, pixel for pixel, what an independent decoder
// (netpbm's pcxtoppm, Pillow) makes of the same file, in the colours of the
// mode that fit chose.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/png_file.h"
#include "support/temp_dir.h"

namespace imglook {
namespace {

using test::RgbImage;
using test::TempDir;

// How the mode fit chose shows a colour.
enum class Shown {
    Ega,     // 640x350: each channel the nearest of 0, 85, 170, 255
    Rgbi,    // 320x200 and 640x200: the EGA's register read as a CGA colour
    Dac,     // 6 bits a channel
    Direct,  // as it is
};

uint8_t ShownChannel(Shown shown, uint8_t c) {
    switch (shown) {
        case Shown::Ega:
            return static_cast<uint8_t>((c + 42) / 85 * 85);  // the nearest of 0, 85, 170, 255
        case Shown::Dac:
            return static_cast<uint8_t>(((c >> 2) * 255 + 31) / 63);
        case Shown::Rgbi:
        case Shown::Direct:
            break;
    }
    return c;
}

// The colour of red, green and blue bytes in the mode: in the 200-line modes
// each channel's level (0 to 3) gives its 2/3 bit to the CGA's red, green
// and blue and the green's 1/3 bit to its intensity; the CGA shows each on
// bit as 170 plus 85 with the intensity, and dark yellow as brown.
std::array<uint8_t, 3> ShownPixel(Shown shown, const uint8_t* rgb) {
    if (shown != Shown::Rgbi) {
        return {ShownChannel(shown, rgb[0]), ShownChannel(shown, rgb[1]),
                ShownChannel(shown, rgb[2])};
    }
    const auto level = [](uint8_t c) { return (c + 42) / 85; };
    const int intensity = level(rgb[1]) & 1;
    std::array<uint8_t, 3> out{};
    for (size_t k = 0; k < 3; ++k) {
        out[k] = static_cast<uint8_t>((level(rgb[k]) >> 1) * 170 + intensity * 85);
    }
    if (out == std::array<uint8_t, 3>{170, 170, 0}) out[1] = 85;
    return out;
}

// A binary PPM (P6, maxval 255) as netpbm and Pillow write it; empty when the
// file is none.
RgbImage ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    in.get();
    RgbImage image;
    if (magic != "P6" || maxval != 255 || width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.rgb.resize(3 * static_cast<size_t>(width) * static_cast<size_t>(height));
    in.read(reinterpret_cast<char*>(image.rgb.data()),
            static_cast<std::streamsize>(image.rgb.size()));
    if (!in) return {};
    return image;
}

void WritePpm(const std::string& path, const RgbImage& image) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.rgb.data()),
              static_cast<std::streamsize>(image.rgb.size()));
}

// A picture of `colours` colours in stripes and blocks (colours 0 for a
// smooth gradient of many): every edge of a byte and of a run is crossed.
RgbImage SourcePicture(int colours, int width, int height) {
    RgbImage image{width, height, {}};
    image.rgb.reserve(3 * static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (colours == 0) {
                image.rgb.push_back(static_cast<uint8_t>(x * 255 / std::max(width - 1, 1)));
                image.rgb.push_back(static_cast<uint8_t>(y * 255 / std::max(height - 1, 1)));
                image.rgb.push_back(static_cast<uint8_t>((x + 3 * y) * 5));
                continue;
            }
            const int i = (x / 3 + y / 5 * 7 + (x * y) % 11 / 9) % colours;
            image.rgb.push_back(static_cast<uint8_t>(i * 97 % 256));
            image.rgb.push_back(static_cast<uint8_t>(i * 53 % 256));
            image.rgb.push_back(static_cast<uint8_t>(255 - i * 29 % 256));
        }
    }
    return image;
}

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The encoders: a command from in.ppm to out.pcx in the folder.
constexpr char kPython[] = "/usr/bin/python3 -c ";

std::string Pillow(const std::string& conversion) {
    return std::string(kPython) + "\"from PIL import Image; Image.open('in.ppm')" + conversion +
           ".save('out.pcx')\"";
}

// The independent decoders: a command from out.pcx to decoded.ppm.
constexpr char kNetpbm[] = "pcxtoppm out.pcx >decoded.ppm 2>/dev/null";
// ImageMagick, for the fourth plane of 24-bit colour, which pcxtoppm takes
// for an intensity that scales the colours and Pillow does not read.
constexpr char kImageMagickDecode[] = "convert out.pcx -alpha off decoded.ppm";
const std::string kPillowDecode = std::string(kPython) +
                                  "\"from PIL import Image; "
                                  "Image.open('out.pcx').convert('RGB').save('decoded.ppm')\"";

struct Case {
    const char* what;
    int colours, width, height;  // of the source picture
    std::string encode;
    int bitsPerPixel, planes;  // the layout the encoder wrote
    int modeWidth, modeHeight;
    Shown shown;
    std::string decode;
};

// The table of layouts x modes: each encoder's layouts, at sizes that take
// each mode fit has, a picture cut at the largest, and odd widths.
std::vector<Case> Cases() {
    const std::string ppmtopcx = "ppmtopcx in.ppm >out.pcx 2>/dev/null";
    const auto netpbm = [](const std::string& options) {
        return "ppmtopcx " + options + " in.ppm >out.pcx 2>/dev/null";
    };
    // gimp-console -i -b '(let* ((image (car (file-png-load RUN-NONINTERACTIVE
    // "in.png" "in.png")))) (gimp-image-convert-indexed image
    // CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE N FALSE TRUE "")
    // (file-pcx-save RUN-NONINTERACTIVE image (car (gimp-image-get-active-layer
    // image)) "gimp-N-colours.pcx" "gimp-N-colours.pcx"))' -b '(gimp-quit 0)'
    const auto gimp = [](const std::string& colours) {
        return "cp '" IMGLOOK_SOURCE_DIR "/tests/display/fixtures/gimp-" + colours +
               "-colours.pcx' out.pcx";
    };
    return {
        {"ppmtopcx 2 colours", 2, 320, 200, ppmtopcx, 1, 1, 320, 200, Shown::Rgbi, kNetpbm},
        {"ppmtopcx 4 colours", 4, 640, 200, ppmtopcx, 1, 2, 640, 200, Shown::Rgbi, kNetpbm},
        {"ppmtopcx 8 colours", 8, 641, 350, ppmtopcx, 1, 3, 800, 600, Shown::Dac, kNetpbm},
        {"ppmtopcx 8 colours", 8, 600, 300, ppmtopcx, 1, 3, 640, 350, Shown::Ega, kNetpbm},
        {"ppmtopcx -planes=4", 16, 640, 480, netpbm("-planes=4"), 1, 4, 640, 480, Shown::Dac,
         kNetpbm},
        {"ppmtopcx -planes=4", 5, 317, 199, netpbm("-planes=4"), 1, 4, 320, 200, Shown::Rgbi,
         kNetpbm},
        {"ppmtopcx -planes=4", 16, 640, 400, netpbm("-planes=4"), 1, 4, 640, 400, Shown::Dac,
         kNetpbm},
        {"ppmtopcx -planes=4", 16, 1024, 768, netpbm("-planes=4"), 1, 4, 1024, 768, Shown::Dac,
         kNetpbm},
        {"ppmtopcx -planes=4", 16, 1100, 800, netpbm("-planes=4"), 1, 4, 1280, 1024, Shown::Dac,
         kNetpbm},
        {"ppmtopcx -packed 2 colours", 2, 77, 33, netpbm("-packed"), 1, 1, 320, 200, Shown::Rgbi,
         kNetpbm},
        {"ppmtopcx -packed 4 colours", 4, 333, 111, netpbm("-packed"), 2, 1, 640, 200, Shown::Rgbi,
         kNetpbm},
        {"ppmtopcx -packed 4 colours", 4, 300, 190, netpbm("-packed"), 2, 1, 320, 200, Shown::Rgbi,
         kNetpbm},
        {"ppmtopcx -packed 16 colours", 16, 800, 600, netpbm("-packed"), 4, 1, 800, 600, Shown::Dac,
         kNetpbm},
        {"ppmtopcx -packed 16 colours", 16, 321, 201, netpbm("-packed"), 4, 1, 640, 350, Shown::Ega,
         kNetpbm},
        {"ppmtopcx -8bit", 200, 320, 200, netpbm("-8bit"), 8, 1, 320, 200, Shown::Dac, kNetpbm},
        {"ppmtopcx -8bit", 16, 639, 401, netpbm("-8bit"), 8, 1, 640, 480, Shown::Dac, kNetpbm},
        {"ppmtopcx -8bit", 100, 640, 400, netpbm("-8bit"), 8, 1, 640, 400, Shown::Dac, kNetpbm},
        {"ppmtopcx -8bit", 255, 1000, 700, netpbm("-8bit"), 8, 1, 1024, 768, Shown::Dac, kNetpbm},
        {"ppmtopcx -24bit", 0, 640, 480, netpbm("-24bit"), 8, 3, 640, 480, Shown::Direct, kNetpbm},
        {"ppmtopcx -24bit", 0, 123, 45, netpbm("-24bit"), 8, 3, 640, 480, Shown::Direct, kNetpbm},
        {"ppmtopcx -24bit", 0, 1280, 1024, netpbm("-24bit"), 8, 3, 1280, 1024, Shown::Direct,
         kNetpbm},
        {"Pillow 1-bit", 2, 320, 200, Pillow(".convert('1')"), 1, 1, 320, 200, Shown::Rgbi,
         kPillowDecode},
        {"Pillow 1-bit", 2, 99, 77, Pillow(".convert('1')"), 1, 1, 320, 200, Shown::Rgbi, kNetpbm},
        {"Pillow grey", 0, 320, 200, Pillow(".convert('L')"), 8, 1, 320, 200, Shown::Dac,
         kPillowDecode},
        {"Pillow 256 colours", 0, 320, 200, Pillow(".quantize(256)"), 8, 1, 320, 200, Shown::Dac,
         kPillowDecode},
        {"Pillow 256 colours", 0, 800, 600, Pillow(".quantize(256)"), 8, 1, 800, 600, Shown::Dac,
         kPillowDecode},
        {"Pillow 16 colours", 16, 640, 480, Pillow(".quantize(16)"), 8, 1, 640, 480, Shown::Dac,
         kNetpbm},
        {"Pillow RGB", 0, 301, 157, Pillow(""), 8, 3, 640, 480, Shown::Direct, kPillowDecode},
        {"Pillow RGB", 0, 700, 500, Pillow(""), 8, 3, 800, 600, Shown::Direct, kNetpbm},
        {"Pillow RGB", 0, 1300, 1030, Pillow(""), 8, 3, 1280, 1024, Shown::Direct, kPillowDecode},
        {"ImageMagick RGB", 0, 320, 200, "convert in.ppm PCX:out.pcx", 8, 3, 640, 480,
         Shown::Direct, kNetpbm},
        {"ImageMagick RGB", 0, 1024, 768, "convert in.ppm PCX:out.pcx", 8, 3, 1024, 768,
         Shown::Direct, kNetpbm},
        {"ImageMagick RGB and alpha", 0, 250, 120,
         "convert in.ppm -alpha set -channel A -evaluate set 50% PCX:out.pcx", 8, 4, 640, 480,
         Shown::Direct, kImageMagickDecode},
        {"ImageMagick 16 colours", 16, 320, 200, "convert in.ppm -colors 16 PCX:out.pcx", 8, 1, 320,
         200, Shown::Dac, kPillowDecode},
        {"ImageMagick 256 colours", 0, 640, 480, "convert in.ppm -colors 256 PCX:out.pcx", 8, 1,
         640, 480, Shown::Dac, kNetpbm},
        {"ImageMagick 256 colours", 0, 1280, 1024, "convert in.ppm -colors 256 PCX:out.pcx", 8, 1,
         1280, 1024, Shown::Dac, kNetpbm},
        // GIMP 2.10's exports of a 157x97 plasma made indexed (fixtures/):
        // up to 16 colours as 4 bits packed, 2 as 1 bit, 256 as 8 bits, each
        // with a vertical resolution of 300 dots per inch.
        {"GIMP 16 colours", 0, 157, 97, gimp("16"), 4, 1, 320, 200, Shown::Rgbi, kNetpbm},
        {"GIMP 4 colours", 0, 157, 97, gimp("4"), 4, 1, 320, 200, Shown::Rgbi, kNetpbm},
        {"GIMP 2 colours", 0, 157, 97, gimp("2"), 1, 1, 320, 200, Shown::Rgbi, kNetpbm},
        {"GIMP 256 colours", 0, 157, 97, gimp("256"), 8, 1, 320, 200, Shown::Dac, kPillowDecode},
    };
}

// Reads the layout the file's header declares.
std::pair<int, int> LayoutOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> header(128);
    in.read(header.data(), 128);
    return {static_cast<uint8_t>(header[3]), static_cast<uint8_t>(header[65])};
}

TEST(FitFiles, EachEncodersLayoutShowsWhatAnIndependentDecoderReads) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(testing::Message() << c.what << ", " << c.width << "x" << c.height);
        const TempDir dir;
        WritePpm(dir.Join("in.ppm"), SourcePicture(c.colours, c.width, c.height));
        ASSERT_EQ(Shell("cd '" + dir.path() + "' && " + c.encode), 0);
        EXPECT_EQ(LayoutOfFile(dir.Join("out.pcx")), std::make_pair(c.bitsPerPixel, c.planes))
            << "the encoder wrote another layout";
        ASSERT_EQ(Shell("cd '" + dir.path() + "' && " + c.decode), 0);
        const RgbImage expected = ReadPpm(dir.Join("decoded.ppm"));
        ASSERT_EQ(expected.width, c.width);
        ASSERT_EQ(expected.height, c.height);

        const std::string keys = dir.Write("keys", std::string("kk"));
        const int status =
            Shell("cd '" + dir.path() +
                  "' && IMGLOOK_MODE=fit IMGLOOK_DISPLAY=none IMGLOOK_SNAPSHOT=snap.png setsid "
                  "timeout 20 '" IMGLOOK_BINARY "' out.pcx <keys >out.txt 2>err.txt");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(test::ReadText(dir.Join("err.txt")), "");
        const RgbImage shown = test::ReadPng(dir.Join("snap.png"));
        ASSERT_EQ(shown.width, c.modeWidth);
        ASSERT_EQ(shown.height, c.modeHeight);
        const test::PngFormat format = test::ReadPngFormat(dir.Join("snap.png"));
        EXPECT_EQ(format.colorType, c.shown == Shown::Direct ? 2 : 3) << "RGB, else indexed";
        if (c.shown != Shown::Direct) {
            // 640x400 and 1280x1024 have no mode of 16 colours.
            const bool only256 = c.modeHeight == 400 || c.modeHeight == 1024;
            EXPECT_EQ(format.bitDepth, c.bitsPerPixel == 8 || only256 ? 8 : 4);
        }

        // The picture from the screen's top-left corner, cut at its edges.
        const int width = std::min(c.width, c.modeWidth), height = std::min(c.height, c.modeHeight);
        int mismatches = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t at = 3 * (static_cast<size_t>(y * c.width) + static_cast<size_t>(x));
                const size_t got =
                    3 * (static_cast<size_t>(y * c.modeWidth) + static_cast<size_t>(x));
                const std::array<uint8_t, 3> want = ShownPixel(c.shown, &expected.rgb[at]);
                for (size_t k = 0; k < 3; ++k) {
                    if (shown.rgb[got + k] != want[k] && ++mismatches <= 3) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": "
                                      << int{shown.rgb[got + k]} << ", not " << int{want[k]};
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
        std::cout << "[ layout ] " << c.what << " " << c.width << "x" << c.height << ": "
                  << c.bitsPerPixel << "x" << c.planes << " -> " << c.modeWidth << "x"
                  << c.modeHeight << (c.shown == Shown::Direct ? " direct" : "") << ", "
                  << (mismatches == 0 ? "every pixel matches " : "MISMATCH with ")
                  << (c.decode == kNetpbm              ? "pcxtoppm"
                      : c.decode == kImageMagickDecode ? "ImageMagick"
                                                       : "Pillow")
                  << "\n";
    }
}

}  // namespace
}  // namespace imglook
