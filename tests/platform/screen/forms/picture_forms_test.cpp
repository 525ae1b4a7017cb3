// Each terminal form decoded back and compared with the indexed picture.
#include "platform/screen/forms/picture_forms.h"

#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <string>

#include "pcx_writer.h"
#include "support/png_file.h"
#include "symbol_screen.h"

namespace imglook {
namespace {

// Places a sixteen-colour picture in a terminal and checks each form made from it by decoding it
// again. FitPicture chooses the box from the terminal's geometry and a band height, and the form
// functions write the picture into that box. Kitty and iTerm output is unpacked to a PNG and
// compared in RGB through ColoursOf, and sixel is decoded by libsixel to register numbers. Block
// symbols are played onto a SymbolScreen, where cells are counted and their colours measured
// against the picture.
IndexedPicture16 Card(int height) {
    IndexedPicture16 p = WithColours(TestCard(height), StandardColorMap());
    p.palette[3] = {1, 2, 3};  // a colour that no rounding would make
    return p;
}

// Gives the RGB bytes a decoded PNG should hold, three a pixel with red first. It looks indexes up
// unchecked, so they must be below 16.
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
        const char* what;
        // Columns, rows, cell width and cell height, then, where given, the width and height in
        // pixels of the largest graphic the terminal takes.
        TerminalGeometry terminal;
        // 0 for forms without bands, 6 for sixel, whose data comes in strips six pixels high.
        int bandHeight;
        PictureBox box;
    };
    // Sixel at 80x24 leaves the bottom row free: 23 * 16 = 368 pixels, cut to 61 whole bands, 366.
    // The width is 366 * 4 / 3 = 488, or 61 columns, and (80 - 61) / 2 gives column 9. With a
    // largest graphic of 1000x780, the width of 1000 allows 750 of height. In cells of 6x13 that
    // rounds up to 167 columns and 58 rows. The huge terminal stops at 2560 pixels, 320 columns,
    // centred at (20000 - 320) / 2 = 9840.
    for (const Case& c : {
             Case{"exactly 4:3", {160, 60, 8, 16}, 0, {0, 0, 160, 60, 1280, 960}},
             Case{"wide", {200, 60, 8, 16}, 0, {20, 0, 160, 60, 1280, 960}},
             Case{"tall", {160, 80, 8, 16}, 0, {0, 10, 160, 60, 1280, 960}},
             Case{"80x24", {80, 24, 8, 16}, 0, {8, 0, 64, 24, 512, 384}},
             Case{"cells 1:2 of 1x2 pixels", {80, 25, 1, 2}, 0, {7, 0, 66, 25, 66, 49}},
             Case{"one cell", {1, 1, 8, 16}, 0, {0, 0, 1, 1, 8, 6}},
             // Sixel: whole bands, clear of the bottom row.
             Case{"sixel at 80x24", {80, 24, 8, 16}, 6, {9, 0, 61, 23, 488, 366}},
             Case{"sixel clear of the bottom", {60, 45, 8, 16}, 6, {0, 11, 60, 23, 480, 360}},
             Case{"sixel within xterm's largest graphic",
                  {200, 60, 6, 13, 1000, 780},
                  6,
                  {16, 1, 167, 58, 1000, 750}},
             Case{"largest graphic smaller than the window",
                  {100, 40, 10, 20, 640, 480},
                  6,
                  {18, 8, 64, 24, 640, 480}},
             // Never more than the picture can use.
             Case{"huge terminal", {20000, 10000, 8, 16}, 0, {9840, 4940, 320, 120, 2560, 1920}},
             Case{"huge terminal, small cells",
                  {20000, 10000, 1, 2},
                  0,
                  {9680, 4880, 640, 240, 640, 480}},
             Case{"huge sixel", {8192, 8192, 8, 16}, 6, {3936, 4036, 320, 120, 2560, 1920}},
         }) {
        const PictureBox b = FitPicture(c.terminal, c.bandHeight);
        EXPECT_EQ((std::array{b.column, b.row, b.columns, b.rows, b.pixelWidth, b.pixelHeight}),
                  (std::array{c.box.column, c.box.row, c.box.columns, c.box.rows, c.box.pixelWidth,
                              c.box.pixelHeight}))
            << c.what;
        // A sixel that reaches the last row can make a terminal scroll, so one row is held back
        // when there are bands.
        EXPECT_LE(b.row + b.rows, c.terminal.rows - (c.bandHeight > 0 ? 1 : 0)) << c.what;
        EXPECT_LE(b.column + b.columns, c.terminal.columns) << c.what;
        // Whole pixels bend the ratio in small boxes: 66x49 gives 1.347, about 0.014 off.
        EXPECT_NEAR(double(b.pixelWidth) / b.pixelHeight, 4.0 / 3, 0.02) << c.what;
        if (c.bandHeight > 0) {
            // Rounds the height up to whole bands, as 361 would become 366. The last band must not
            // spill into a row below the box: for 80x24, 366 fits in 23 * 16 = 368.
            const int banded = (b.pixelHeight + 5) / 6 * 6;
            EXPECT_LE(banded, b.rows * c.terminal.cellHeight) << c.what << ": bands fit its rows";
        }
    }
}

TEST(PictureForms, KittyIsTheIndexedPictureInChunks) {
    const IndexedPicture16 card = Card(480);
    const PictureBox box = FitPicture({160, 60, 8, 16}, 0);
    const std::string out = KittyImage(IndexedPng(card), box);
    // Cell 0,0 of the box is 1;1 to the cursor sequence, which counts from 1.
    EXPECT_TRUE(out.starts_with("\x1b[1;1H\x1b_Ga=T,f=100,"));
    EXPECT_NE(out.find(",c=160,r=60,"), std::string::npos);
    std::string data;
    size_t chunks = 0;
    bool last = false;
    // Walks from one ESC _ G to the next. Keys and base64 contain no ESC, so starting again at at
    // + 1 cannot land inside a chunk.
    for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
        const size_t semicolon = out.find(';', at);
        const size_t end = out.find("\x1b\\", at);
        const std::string keys = out.substr(at + 3, semicolon - at - 3);
        EXPECT_FALSE(last) << "nothing after the chunk with m=0";
        // Checked on the following pass: once a chunk has said m=0, any further chunk is an error.
        last = keys.ends_with("m=0");
        const std::string payload = out.substr(semicolon + 1, end - semicolon - 1);
        // 4096 bytes of base64 is the kitty protocol's limit for one chunk.
        EXPECT_LE(payload.size(), 4096u);
        data += payload;
        ++chunks;
    }
    EXPECT_TRUE(last);
    EXPECT_GT(chunks, 1u);
    // Payloads are joined first and decoded as one base64 text, since they are pieces of a single
    // PNG.
    const test::RgbImage image = test::DecodePng(test::DecodeBase64(data));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_TRUE(image.rgb == ColoursOf(card, card.indexes));
}

TEST(PictureForms, ItermIsThePngWithItsCellSize) {
    const IndexedPicture16 card = Card(350);
    const PictureBox box = FitPicture({100, 40, 10, 20}, 0);
    const std::string out = ItermImage(IndexedPng(card), box);
    const std::string head = "\x1b]1337;File=inline=1;size=";
    ASSERT_NE(out.find(head), std::string::npos);
    EXPECT_NE(out.find(";width=" + std::to_string(box.columns) +
                       ";height=" + std::to_string(box.rows) + ";preserveAspectRatio=0:"),
              std::string::npos);
    // An assertion, because the cut below drops one byte at the end as the closing BEL.
    ASSERT_TRUE(out.ends_with("\a"));
    // No argument holds a colon, so the first one marks the start of the base64. The 2 in the
    // length stands for that colon and the BEL.
    const size_t colon = out.find(':');
    const test::RgbImage image =
        test::DecodePng(test::DecodeBase64(out.substr(colon + 1, out.size() - colon - 2)));
    EXPECT_EQ(image.height, 350);
    EXPECT_TRUE(image.rgb == ColoursOf(card, card.indexes));
}

// The sixel part of out decoded: colour registers by pixel, and the registers.
struct Sixel {
    // Left at zero when decoding fails, which the tests' size assertions catch.
    int width = 0, height = 0;
    std::vector<uint8_t> indexes;
    std::vector<uint8_t> palette;
    int registers = 0;
};

Sixel DecodeSixel(const std::string& out) {
    // Anything before ESC P, such as the cursor placement, is passed over. Without an ESC P the
    // substr below throws, which fails the test.
    const size_t start = out.find("\x1bP");
    std::string data = out.substr(start);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    Sixel s;
    if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(data.data()),
                                      static_cast<int>(data.size()), &pixels, &s.width, &s.height,
                                      &palette, &s.registers, nullptr))) {
        return {};
    }
    // Copies out of the decoder's buffers before they are freed: a register number for each pixel,
    // then three colour bytes for each register.
    s.indexes.assign(pixels, pixels + s.width * s.height);
    s.palette.assign(palette, palette + 3 * s.registers);
    std::free(pixels);
    std::free(palette);
    return s;
}

TEST(PictureForms, SixelKeepsEveryColourAtAnySize) {
    const IndexedPicture16 card = Card(480);
    for (const auto& [w, h] :
         {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1000, 750}, std::pair{320, 240}}) {
        // The fitted pixel size is replaced at once, so the band height given here has no effect
        // on the comparison.
        PictureBox box = FitPicture({160, 60, 8, 16}, 0);
        box.pixelWidth = w;
        box.pixelHeight = h;
        const Sixel s = DecodeSixel(SixelImage(card, box));
        ASSERT_EQ(s.width, w);
        ASSERT_EQ(s.height, h);
        // Also keeps the palette lookups below within the card's 16 entries.
        ASSERT_LE(s.registers, 16);
        // The decoded numbers are compared as they are, so the encoder may not renumber registers,
        // even if a colour goes unused.
        EXPECT_TRUE(s.indexes == ScaleNearest(card, w, h)) << w << "x" << h;
        // Sixel gives colours in whole percent: each within a step of its own.
        for (size_t i = 0; i < static_cast<size_t>(s.registers); ++i) {
            const Rgb want = card.palette[i];
            for (const auto& [got, exact] : {std::pair{s.palette[i * 3], want.red},
                                             std::pair{s.palette[i * 3 + 1], want.green},
                                             std::pair{s.palette[i * 3 + 2], want.blue}}) {
                // A percent step is 2.55, so the nearest one is at most about 1.3 away. A
                // component of 3 becomes 1 percent and returns as 2 or 3.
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
    // Doubling repeats each pixel and each row. Halving takes the pixel under the target's centre:
    // (0 + 0.5) * 2 = 1 is the second pixel, value 2, and (1 + 0.5) * 2 = 3 the fourth, value 4.
    EXPECT_EQ(ScaleNearest(p, 8, 2),
              (std::vector<uint8_t>{1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(ScaleNearest(p, 2, 1), (std::vector<uint8_t>{2, 4}));
}

// A picture of one colour, all its pixels on palette entry 5. Only the height is set, so the 640 *
// 480 indexes rely on the default width being 640.
IndexedPicture16 Uniform(Rgb colour) {
    IndexedPicture16 p;
    p.height = 480;
    p.indexes.assign(640 * 480, 5);
    p.palette[5] = colour;
    return p;
}

TEST(PictureForms, SymbolsFillTheBoxNearThePicture) {
    struct Case {
        const char* what;
        IndexedPicture16 picture;
        SymbolColours colours;
        double cellError;      // mean RGB distance of a cell from the picture averaged over it
        double quadrantError;  // the same for each quarter of a cell
    };
    // The limits widen as colours get fewer. A quarter of a cell may be further off than the
    // whole, because a cell has just a foreground and a background to show four quarters with.
    const Case cases[] = {
        {"card, true colour", Card(480), SymbolColours::TrueColour, 0.5, 2},
        {"card 350, true colour", Card(350), SymbolColours::TrueColour, 1, 3},
        {"photo, true colour", WithColours(DitheredPhoto(480), PhotoColorMap()),
         SymbolColours::TrueColour, 1, 4},
        {"card, 256 colours", Card(480), SymbolColours::Indexed256, 8, 9},
        {"photo, 256 colours", WithColours(DitheredPhoto(480), PhotoColorMap()),
         SymbolColours::Indexed256, 30, 38},
        {"card, 16 colours", Card(480), SymbolColours::Indexed16, 35, 36},
    };
    for (const Case& c : cases) {
        // 160 and 64 columns divide the 640 pixels evenly, into 4 and 10 each, but 77 does not, so
        // cell edges there fall between pixels.
        for (const auto& [columns, rows] :
             {std::pair{160, 60}, std::pair{64, 24}, std::pair{77, 31}}) {
            // The terminal is 9 columns and 3 rows larger than the box set below, so output
            // running past the box still lands on the screen and is counted.
            PictureBox box = FitPicture({columns + 9, rows + 3, 8, 16}, 0);
            box.columns = columns;
            box.rows = rows;
            const std::string out = SymbolsImage(c.picture, box, c.colours);
            const SymbolScreen screen = PlaySymbols(out, columns + 9, rows + 3);
            EXPECT_EQ(screen.outside, 0) << c.what;
            int written = 0, blocks = 0;
            for (const SymbolCell& cell : screen.cells) {
                // Totals over the whole screen, margin included: for 77x31 both must come to 2387,
                // so a missing cell or one beyond the box shows.
                written += cell.written;
                blocks += cell.block;
            }
            EXPECT_EQ(written, columns * rows) << c.what << ": each cell of the box, once";
            EXPECT_EQ(blocks, written) << c.what << ": only spaces and block symbols";
            // Without the closing reset, text printed afterwards would take on the last cell's
            // colours.
            EXPECT_TRUE(out.ends_with("\x1b[0m")) << c.what;
            // The error limits are for the finest box only, where a cell covers 4 picture pixels
            // across; coarser cells blend more of the picture.
            if (columns != 160) continue;
            EXPECT_LT(MeanCellError(screen, box, c.picture), c.cellError) << c.what;
            EXPECT_LT(MeanCellError(screen, box, c.picture, true), c.quadrantError) << c.what;
        }
    }
}

TEST(PictureForms, SymbolsShowEachBarInItsColour) {
    const IndexedPicture16 card = Card(480);
    const PictureBox box = FitPicture({160, 60, 8, 16}, 0);
    const SymbolScreen screen =
        PlaySymbols(SymbolsImage(card, box, SymbolColours::TrueColour), 160, 60);
    for (int bar = 0; bar < 16; ++bar) {  // bars are 10 cells wide
        // Cells are stored row by row, so this is row 30, inside the bars, and a column in the
        // middle of the bar: bar 3 gives 4800 + 35 = 4835.
        const SymbolCell& cell = screen.cells[static_cast<size_t>(30 * 160 + bar * 10 + 5)];
        EXPECT_EQ(MeanShown(cell), card.palette[static_cast<size_t>(bar)]) << "bar " << bar;
    }
}

// Colours are sent only when they change, and in 16 colours the nearest by
// lightness and hue.
TEST(PictureForms, SymbolColoursSentOnceAndNearest) {
    struct Case {
        Rgb colour;
        SymbolColours colours;
        std::string sgr;
    };
    // In 256 colours, 68 is 16 + 36 * 1 + 6 * 2 + 4, the cube's 95, 135, 215, and 244 is the grey
    // 8 + 10 * 12 = 128. In 16 colours, 40 to 47 set a background and 100 to 107 its bright
    // version.
    for (const Case& c : {
             Case{{109, 142, 202}, SymbolColours::Indexed16, "\x1b[104m"},  // a dull sky: blue
             Case{{40, 50, 110}, SymbolColours::Indexed16, "\x1b[44m"},     // a dark blue robe
             Case{{28, 64, 28}, SymbolColours::Indexed16, "\x1b[42m"},      // dark green
             Case{{170, 170, 170}, SymbolColours::Indexed16, "\x1b[100m"},  // grey stays grey
             Case{{0, 0, 0}, SymbolColours::Indexed16, "\x1b[40m"},
             Case{{255, 255, 255}, SymbolColours::Indexed16, "\x1b[107m"},
             Case{{109, 142, 202}, SymbolColours::Indexed256, "\x1b[48;5;68m"},
             Case{{128, 128, 128}, SymbolColours::Indexed256, "\x1b[48;5;244m"},
             Case{{109, 142, 202}, SymbolColours::TrueColour, "\x1b[48;2;109;142;202m"},
         }) {
        const std::string out =
            SymbolsImage(Uniform(c.colour), FitPicture({80, 24, 8, 16}, 0), c.colours);
        EXPECT_EQ(out.find("\x1b[", 0), 0u);
        size_t sgr = 0;
        // Counting the letter m counts colour changes, since placements end in H and the cells of
        // an even picture are spaces.
        for (size_t at = out.find('m'); at != std::string::npos; at = out.find('m', at + 1)) ++sgr;
        // The box is 64x24, so a colour sent again for each row would already give far more than
        // 2.
        EXPECT_EQ(sgr, 2u) << c.sgr << ": one colour, then the reset";
        // The colour must follow a cursor placement directly and come before the first space, with
        // no foreground sent between them.
        EXPECT_NE(out.find("H" + c.sgr + " "), std::string::npos) << c.sgr;
    }
}

}  // namespace
}  // namespace imglook
