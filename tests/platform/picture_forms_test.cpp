// Each terminal form decoded back and compared with the indexed picture.
#include "platform/picture_forms.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <string>

#include "pcx_writer.h"
#include "support/png_file.h"

namespace imglook {
namespace {

// Makes a test card with sixteen palette entries, turns it into kitty, iTerm, sixel and
// block-symbol output, and undoes each form to compare it with the card. Card supplies the picture
// and FitPicture the box it is placed in. The PNG forms are decoded to RGB and checked against
// ColoursOf, which looks the card's indexes up in its palette. Sixel goes through libsixel in
// DecodeSixel and is compared by index and by register, while CellColours reads symbols as one
// colour a cell. The tests share no state, so their order does not matter.
IndexedPicture16 Card(int height) {
    const IndexedPicture card = TestCard(height);
    IndexedPicture16 p;
    p.height = card.height;
    p.indexes = card.pixels;
    const auto map = StandardColorMap();
    for (size_t i = 0; i < 16; ++i) p.palette[i] = {map[i * 3], map[i * 3 + 1], map[i * 3 + 2]};
    p.palette[3] = {1, 2, 3};  // a colour that no rounding would make
    return p;
}

// Expands indexes to three bytes a pixel, red first, the layout of a decoded PNG's rgb. Every
// index must be below 16, since it goes straight into the palette.
std::vector<uint8_t> ColoursOf(const IndexedPicture16& p, const std::vector<uint8_t>& indexes) {
    std::vector<uint8_t> rgb;
    rgb.reserve(indexes.size() * 3);
    for (const uint8_t i : indexes) {
        rgb.push_back(p.palette[i].red);
        rgb.push_back(p.palette[i].green);
        rgb.push_back(p.palette[i].blue);
    }
    return rgb;
}

TEST(PictureForms, FitsTheLargest4To3Box) {
    struct Case {
        // A box is written as column, row, columns, rows, pixel width, pixel height, with column
        // and row counted from 0.
        int columns, rows, cellWidth, cellHeight;
        PictureBox box;
    };
    // At 200x60 cells of 8x16 the window is 1600x960 pixels. Height limits it: 960 * 4 / 3 = 1280
    // pixels, or 160 columns, and half of the 40 left over gives column 20. At 160x80 width limits
    // it: 1280 pixels allow 960 of height, or 60 rows, and half of the 20 spare gives row 10.
    for (const Case& c : {
             Case{160, 60, 8, 16, {0, 0, 160, 60, 1280, 960}},
             Case{200, 60, 8, 16, {20, 0, 160, 60, 1280, 960}},
             Case{160, 80, 8, 16, {0, 10, 160, 60, 1280, 960}},
             Case{80, 24, 8, 16, {8, 0, 64, 24, 512, 384}},
             Case{80, 25, 1, 2, {7, 0, 66, 25, 66, 50}},
             Case{1, 1, 8, 16, {0, 0, 1, 1, 8, 6}},
         }) {
        const PictureBox b = FitPicture(c.columns, c.rows, c.cellWidth, c.cellHeight);
        // Comparing six numbers as one array makes a failure print the whole box, not just the
        // first field that differs.
        EXPECT_EQ((std::array{b.column, b.row, b.columns, b.rows, b.pixelWidth, b.pixelHeight}),
                  (std::array{c.box.column, c.box.row, c.box.columns, c.box.rows, c.box.pixelWidth,
                              c.box.pixelHeight}))
            << c.columns << "x" << c.rows;
    }
}

TEST(PictureForms, KittyIsTheIndexedPictureInChunks) {
    const IndexedPicture16 card = Card(480);
    const PictureBox box = FitPicture(160, 60, 8, 16);
    const std::string out = KittyImage(IndexedPng(card), box);
    // The box starts at cell 0,0, but the cursor sequence counts from 1, hence 1;1.
    EXPECT_TRUE(out.starts_with("\x1b[1;1H\x1b_Ga=T,f=100,"));
    EXPECT_NE(out.find(",c=160,r=60,"), std::string::npos);
    std::string data;
    size_t chunks = 0;
    bool last = false;
    // Each chunk is ESC _ G, keys, a semicolon, base64, then ESC \. Neither keys nor base64 can
    // hold an ESC, so searching on from at + 1 finds the next chunk's start.
    for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
        const size_t semicolon = out.find(';', at);
        const size_t end = out.find("\x1b\\", at);
        // The 3 skips ESC, _ and G, leaving the keys up to the semicolon.
        const std::string keys = out.substr(at + 3, semicolon - at - 3);
        EXPECT_FALSE(last) << "nothing after the chunk with m=0";
        // Set here and tested at the top of the next pass, so an m=0 anywhere but in the final
        // chunk fails.
        last = keys.ends_with("m=0");
        const std::string payload = out.substr(semicolon + 1, end - semicolon - 1);
        // The kitty protocol allows at most 4096 bytes of base64 in a chunk.
        EXPECT_LE(payload.size(), 4096u);
        data += payload;
        ++chunks;
    }
    EXPECT_TRUE(last);
    // With a single chunk the joining of payloads would go untested.
    EXPECT_GT(chunks, 1u);
    const test::RgbImage image = test::DecodePng(test::DecodeBase64(data));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    // A plain true or false keeps a failure from printing 640 * 480 * 3 = 921600 bytes.
    EXPECT_TRUE(image.rgb == ColoursOf(card, card.indexes));
}

TEST(PictureForms, ItermIsThePngWithItsCellSize) {
    const IndexedPicture16 card = Card(350);
    const PictureBox box = FitPicture(100, 40, 10, 20);
    const std::string out = ItermImage(IndexedPng(card), box);
    const std::string head = "\x1b]1337;File=inline=1;size=";
    ASSERT_NE(out.find(head), std::string::npos);
    EXPECT_NE(out.find(";width=" + std::to_string(box.columns) +
                       ";height=" + std::to_string(box.rows) + ";preserveAspectRatio=0:"),
              std::string::npos);
    // Must hold before the payload is cut out below, which takes exactly one closing byte off the
    // end.
    ASSERT_TRUE(out.ends_with("\a"));
    // The first colon ends the arguments, and base64 has none. With a size of 100 and the colon at
    // 40, the payload is bytes 41 to 98: 100 - 40 - 2 = 58 of them.
    const size_t colon = out.find(':');
    const test::RgbImage image =
        test::DecodePng(test::DecodeBase64(out.substr(colon + 1, out.size() - colon - 2)));
    EXPECT_EQ(image.height, 350);
    EXPECT_TRUE(image.rgb == ColoursOf(card, card.indexes));
}

// The sixel part of out decoded: colour registers by pixel, and the registers.
struct Sixel {
    // The zeros are also what a failed decode returns, so a test's size check then stops it.
    int width = 0, height = 0;
    std::vector<uint8_t> indexes;
    std::vector<uint8_t> palette;
    int registers = 0;
};

Sixel DecodeSixel(const std::string& out) {
    // Skips the cursor placement before the sixel's ESC P. If there is no ESC P, substr throws
    // std::out_of_range and the test fails.
    const size_t start = out.find("\x1bP");
    // A copy, because the decoder takes a pointer to non-const bytes.
    std::string data = out.substr(start);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    Sixel s;
    if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(data.data()),
                                      static_cast<int>(data.size()), &pixels, &s.width, &s.height,
                                      &palette, &s.registers, nullptr))) {
        return {};
    }
    // One byte a pixel, holding the register number, and three bytes a register in the palette.
    s.indexes.assign(pixels, pixels + s.width * s.height);
    s.palette.assign(palette, palette + 3 * s.registers);
    // libsixel allocated both buffers with its default allocator, as the last argument was null,
    // so they are the caller's to free once copied.
    std::free(pixels);
    std::free(palette);
    return s;
}

TEST(PictureForms, SixelKeepsEveryColourAtAnySize) {
    const IndexedPicture16 card = Card(480);
    for (const auto& [w, h] :
         {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1000, 750}, std::pair{320, 240}}) {
        // Only the pixel size matters to the comparison, so it is overwritten to try scales of 1,
        // 2, 1.5625 and 0.5.
        PictureBox box = FitPicture(160, 60, 8, 16);
        box.pixelWidth = w;
        box.pixelHeight = h;
        const Sixel s = DecodeSixel(SixelImage(card, box));
        ASSERT_EQ(s.width, w);
        ASSERT_EQ(s.height, h);
        // Stops the test before the loop below could index the card's palette past its 16 entries.
        ASSERT_LE(s.registers, 16);
        // Register numbers must equal the picture's own indexes, which is why register i can be
        // held against palette entry i below.
        EXPECT_TRUE(s.indexes == ScaleNearest(card, w, h)) << w << "x" << h;
        // Sixel gives colours in whole percent: each within a step of its own.
        for (size_t i = 0; i < static_cast<size_t>(s.registers); ++i) {
            const Rgb want = card.palette[i];
            for (const auto& [got, exact] : {std::pair{s.palette[i * 3], want.red},
                                             std::pair{s.palette[i * 3 + 1], want.green},
                                             std::pair{s.palette[i * 3 + 2], want.blue}}) {
                // One percent is 2.55 of 255, so rounding is off by at most about 1.3, and by
                // under 2 after rounding back to a byte.
                EXPECT_NEAR(got, exact, 2) << "register " << i;
            }
        }
    }
    // At 1:1 the scaled picture is the picture.
    EXPECT_TRUE(ScaleNearest(card, 640, 480) == card.indexes);
}

TEST(PictureForms, NearestNeighbourRule) {
    IndexedPicture16 p;
    p.width = 4;
    p.height = 1;
    p.indexes = {1, 2, 3, 4};
    // The values fit sampling at pixel centres. Going from 4 to 2, target 0 has its centre at 0.5
    // * 2 = 1 and takes the second pixel, and target 1 at 1.5 * 2 = 3 takes the fourth.
    EXPECT_EQ(ScaleNearest(p, 8, 2),
              (std::vector<uint8_t>{1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(ScaleNearest(p, 2, 1), (std::vector<uint8_t>{2, 4}));
}

// The colour each cell of a symbols row shows where its symbol is a space
// (background) or a full block (foreground).
std::vector<Rgb> CellColours(const std::string& row) {
    std::vector<Rgb> cells;
    // Kept from cell to cell, since a colour holds until another one is sent.
    Rgb fg, bg;
    for (size_t i = 0; i < row.size();) {
        if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
            const size_t end = row.find_first_of("mH", i);
            std::vector<int> n;
            // Reads numbers between separators: 38;2;9;8;7 gives five entries, as atoi stops at
            // each semicolon.
            for (size_t at = i + 2; at < end;) {
                n.push_back(std::atoi(row.c_str() + at));
                at = row.find_first_of(";mH", at);
                if (at == std::string::npos || at >= end) break;
                ++at;
            }
            for (size_t k = 0; row[end] == 'm' && k < n.size(); ++k) {
                // Only the direct form, 38 or 48 followed by 2 and three components, sets a
                // colour.
                if ((n[k] == 38 || n[k] == 48) && k + 4 < n.size() && n[k + 1] == 2) {
                    const Rgb c{static_cast<uint8_t>(n[k + 2]), static_cast<uint8_t>(n[k + 3]),
                                static_cast<uint8_t>(n[k + 4])};
                    (n[k] == 38 ? fg : bg) = c;
                    // Steps over the mode and components, so that in 48;2;38;2;3 the red of 38 is
                    // not taken for a new foreground.
                    k += 4;
                }
            }
            i = end + 1;
            continue;
        }
        const auto lead = static_cast<unsigned char>(row[i]);
        // UTF-8 length from the lead byte: the full block is E2 96 88, so E2 gives 3.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string symbol = row.substr(i, length);
        // Other symbols mix both colours and get a marker, yet still count as a cell so that
        // positions match columns.
        cells.push_back(symbol == " " ? bg : symbol == "\u2588" ? fg : Rgb{1, 1, 1});
        i += length;
    }
    return cells;
}

TEST(PictureForms, SymbolsShowEachBarInItsColour) {
    const IndexedPicture16 card = Card(480);
    const PictureBox box = FitPicture(160, 60, 8, 16);
    const std::string out = SymbolsImage(card, box, 8, 16, SymbolColours::TrueColour);
    // Rows start with their cursor placement; the middle row lies inside the bars.
    const std::string place = "\x1b[31;1H";
    // Cursor rows count from 1, so this is row index 30 of 60; the text up to row 32's placement
    // is its cells.
    const size_t start = out.find(place);
    ASSERT_NE(start, std::string::npos);
    const size_t end = out.find("\x1b[32;1H");
    const std::vector<Rgb> cells =
        CellColours(out.substr(start + place.size(), end - start - place.size()));
    ASSERT_EQ(cells.size(), 160u);
    for (int bar = 0; bar < 16; ++bar) {
        // Takes a cell away from the bar's edges: bar 3 covers cells 30 to 39 and is read at 35.
        const int cell = bar * 10 + 5;  // each bar is 40 pixels, 10 cells wide
        const Rgb c = cells[static_cast<size_t>(cell)];
        EXPECT_EQ(c, card.palette[static_cast<size_t>(bar)]) << "bar " << bar;
    }
}

}  // namespace
}  // namespace imglook
