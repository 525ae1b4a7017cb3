// Writes the fuzz targets' seed corpora into FOLDER/run, FOLDER/keys,
// FOLDER/names and FOLDER/settings: the sample pictures, the decoder's edge
// cases, key and reply sequences, names of every kind, and settings' values.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "pcx_writer.h"

namespace {

using imglook::PcxHeader;

// Shared by the three folders, so numbering runs on: run gets seed1 to seed13, keys starts at
// seed14 and names at seed21.
int gCount = 0;

void Put(const std::string& folder, const std::vector<uint8_t>& bytes) {
    const std::string path = folder + "/seed" + std::to_string(++gCount);
    imglook::WriteBytesToFile(path, bytes);
}

void Put(const std::string& folder, const std::string& text) {
    Put(folder, std::vector<uint8_t>(text.begin(), text.end()));
}

// Builds a file from the standard header with four fields replaced. The data is taken as already
// encoded and may be shorter than the lines need.
std::vector<uint8_t> Lines(int16_t yMin, int16_t yMax, int16_t bytesPerLine, int16_t vRes,
                           const std::vector<uint8_t>& data) {
    PcxHeader h = imglook::StandardHeader(480);
    h.yMin = yMin;
    h.yMax = yMax;
    h.bytesPerLine = bytesPerLine;
    h.vRes = vRes;
    return imglook::PcxFileBytes(h, data);
}

// A file in its own layout, its last header byte choosing IMGLOOK_MODE=fit
// for fuzz_run.
std::vector<uint8_t> Fit(int bitsPerPixel, int planes, int width, int height, int bytesPerLine,
                         const std::vector<uint8_t>& data, uint8_t encoding = 1) {
    PcxHeader h = imglook::StandardHeader(480);
    h.encoding = encoding;
    h.bitsPerPixel = static_cast<uint8_t>(bitsPerPixel);
    h.colorPlanes = static_cast<uint8_t>(planes);
    h.xMax = static_cast<int16_t>(width - 1);
    h.yMax = static_cast<int16_t>(height - 1);
    h.bytesPerLine = static_cast<int16_t>(bytesPerLine);
    h.filler[57] = 3;
    return imglook::PcxFileBytes(h, data);
}

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string run = root + "/run", keys = root + "/keys", names = root + "/names";
    const std::string settings = root + "/settings";
    for (const std::string& f : {root, run, keys, names, settings}) mkdir(f.c_str(), 0755);

    // Small pictures keep the fuzzer quick; the full cards show every path.
    imglook::IndexedPicture small = imglook::TestCard(480);
    small.height = 8;
    small.pixels.resize(640 * 8);
    Put(run, imglook::PcxFileBytes(imglook::StandardHeader(8), imglook::EncodePlanes(small)));
    Put(run, imglook::TestCardFile(350));
    Put(run, Lines(3, 3, 2, 480, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x01, 0x02}));
    Put(run, Lines(0, 0, 2, 350, {0xC3, 0x7F, 0x05}));
    Put(run, Lines(0, 1, 2, 480, {0, 0, 0, 0, 0, 0, 0, 0xC3, 0x11, 0x22}));
    Put(run, Lines(0, 0, 1, 480, {0xC0, 0x55, 0x07}));
    Put(run, Lines(820, 820, 1, 480, {1, 2, 3, 4}));
    Put(run, Lines(-1, -1, 2, 480, {0x11, 0x22}));
    Put(run, Lines(0, 3, 0, 480, {0xC5, 0xAB}));
    Put(run, Lines(0, 1, 81, 480, {0xFF, 0x11, 0xD2, 0x11}));
    Put(run, Lines(-32768, 32767, 32767, 480, {}));
    Put(run, Lines(0, 10, 80, 400, {0x01}));
    Put(run, std::vector<uint8_t>{0x0A, 0x05});

    // The layouts that fit decodes, and what a hostile file does with them.
    std::vector<uint8_t> trailer(769, 0x40);
    trailer[0] = 0x0C;
    Put(run, Joined(Fit(8, 1, 4, 2, 4, {1, 2, 0xC4, 0xFE, 0xC1, 0xC3, 9}), trailer));
    // An 8-bit file whose "trailer" is image data: 0x0C 769 bytes before its end.
    std::vector<uint8_t> lying(800, 0x0C);
    Put(run, Fit(8, 1, 40, 20, 40, lying));
    Put(run, Fit(8, 1, 4, 1, 4, {0x0C}));                    // too short for a trailer
    Put(run, Fit(8, 3, 5, 2, 6, {0xD2, 0x80, 0xC7, 0x11}));  // the last line cut short
    Put(run, Fit(8, 4, 3, 2, 4, {0xE0, 0x33}));
    Put(run, Fit(2, 1, 32000, 600, 32767, {0xFF, 0xE4, 0xFF, 0x1B}));  // a huge bytesPerLine
    Put(run, Fit(1, 1, 17, 3, 4, {0xAA, 0x55, 0xC8, 0xF0}));
    Put(run, Fit(1, 2, 9, 2, 2, {0xFF, 0x80, 0x01, 0x7F}));
    Put(run, Fit(1, 3, 700, 1, 88, {0xFF, 0x81}));
    Put(run, Fit(4, 1, 5, 3, 3, {0x12, 0x34, 0x56, 0xC9, 0xAB}));
    Put(run, Fit(8, 1, 3, 2, 3, {0xC0, 0xFF, 0x0C, 1}, 0));  // raw bytes
    Put(run, Fit(3, 1, 8, 2, 3, {0x12}));                    // a layout the format lacks
    Put(run, Fit(8, 2, 8, 2, 8, {0x12}));
    Put(run, Fit(8, 1, 8, 2, 7, {0x12}));  // lines too short for the width
    // The CGA's palette information, a file without palette information, and
    // the VESA modes' sizes.
    std::vector<uint8_t> cga = Fit(2, 1, 9, 3, 4, {0x1B, 0xE4, 0xC3, 0x55});
    cga[16] = 0x10;
    cga[19] = 0x60;
    std::fill(cga.begin() + 17, cga.begin() + 19, uint8_t{0});
    std::fill(cga.begin() + 20, cga.begin() + 28, uint8_t{0});
    Put(run, cga);
    std::vector<uint8_t> noPalette = Fit(1, 4, 5, 2, 2, {0xF0, 0x0F, 0xC2, 0x33});
    noPalette[1] = 3;
    Put(run, noPalette);
    Put(run, Fit(1, 4, 801, 2, 101, {0xC9, 0x81}));
    Put(run, Fit(8, 3, 1100, 1, 1100, {0xFF, 0x12}));
    // A DCX file of two pages behind its table, the second offset past the end
    // of an early cut copy.
    std::vector<uint8_t> dcx(256, 0);
    const std::vector<uint8_t> page = Fit(1, 1, 8, 2, 2, {0x81, 0x7E, 0xC3});
    const auto put32 = [&](size_t at, uint32_t v) {
        for (size_t k = 0; k < 4; ++k) dcx[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    put32(0, 0x3ADE68B1);
    put32(4, 256);
    put32(8, static_cast<uint32_t>(256 + page.size()));
    dcx[127] = 3;  // fit
    dcx.insert(dcx.end(), page.begin(), page.end());
    dcx.insert(dcx.end(), page.begin(), page.end());
    Put(run, dcx);
    dcx.resize(256 + page.size() + 40);
    Put(run, dcx);

    for (const std::string& k :
         {std::string("a"), std::string("\x1b[A\x1b[B\x1b[24~"), std::string("\x1bOP\x1b[[A"),
          std::string("\x1b[1;5C\x1b"), std::string("\x1bP>|kitty(0.26)\x1b\\\x1b[?62;4c"),
          std::string("\x1b[?1;0;16S\x1b[6;16;8t\x1b[?63;1;4c"), std::string("\x03\x1b\x1bx")}) {
        Put(keys, k);
    }
    for (const std::string& n :
         {std::string(" pics/card.pcx"), std::string(" a.pcx"), std::string("  mixed case.pcx"),
          std::string(" link/card.pcx"), std::string(" loop"), std::string(" pics"),
          std::string(" c:a.pcx"), std::string(" com1:9600,n,8,1"), std::string(" pipe:x"),
          std::string(" *.pcx"), std::string(" missing/x"), std::string(" a.pcx/x"),
          std::string(" a.pcx\rtail")}) {
        Put(names, n);
    }
    for (const char* v : {"10x23", "1:2.3", "0.45:1", "512x512", "2147483648x20", "20X999999999999",
                          "999999999999:999999999999", "symbols", "fit", "480", ""}) {
        Put(settings, std::string(v));
    }
    return 0;
}
