// Block symbols played back as a terminal shows them and compared with the
// indexed picture.
#include "render/symbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pcx_writer.h"
#include "render/picture_box.h"
#include "support/text_count.h"
#include "symbol_screen.h"
#include "test_pictures.h"

namespace imglook {
namespace {

ScreenPicture Uniform(Rgb colour) {
    ScreenPicture p;
    p.height = 480;
    p.indexes.assign(640 * 480, 5);
    p.palette[5] = colour;
    return p;
}

TEST(Symbols, FillTheBoxNearThePicture) {
    struct Case {
        const char* what;
        ScreenPicture picture;
        SymbolColours colours;
        double cellError;      // mean RGB distance of a cell from the picture averaged over it
        double quadrantError;  // the same for each quarter of a cell
    };
    const Case cases[] = {
        {"card, true colour", Card(480), SymbolColours::TrueColour, 0.5, 2},
        {"card 350, true colour", Card(350), SymbolColours::TrueColour, 1, 3},
        {"photo, true colour", WithColours(DitheredPhoto(480), PhotoColorMap()),
         SymbolColours::TrueColour, 1, 4},
        {"card, 256 colours", Card(480), SymbolColours::Indexed256, 8, 9},
        // In the indexed colours a cell may mix two colours for one between
        // them: nearer by cell, less near by quarter.
        {"photo, 256 colours", WithColours(DitheredPhoto(480), PhotoColorMap()),
         SymbolColours::Indexed256, 26, 45},
        {"card, 16 colours", Card(480), SymbolColours::Indexed16, 30, 36},
    };
    for (const Case& c : cases) {
        for (const auto& [columns, rows] :
             {std::pair{160, 60}, std::pair{64, 24}, std::pair{77, 31}}) {
            PictureBox box = FitPicture({columns + 9, rows + 3, 8, 16}, 0);
            box.columns = columns;
            box.rows = rows;
            const std::string out = SymbolsImage(c.picture, box, c.colours);
            const SymbolScreen screen = PlaySymbols(out, columns + 9, rows + 3);
            EXPECT_EQ(screen.outside, 0) << c.what;
            int written = 0, blocks = 0;
            for (const SymbolCell& cell : screen.cells) {
                written += cell.written;
                blocks += cell.block;
            }
            EXPECT_EQ(written, columns * rows) << c.what << ": each cell of the box, once";
            EXPECT_EQ(blocks, written) << c.what << ": only spaces and block symbols";
            EXPECT_TRUE(out.ends_with("\x1b[0m")) << c.what;
            if (columns != 160) continue;
            EXPECT_LT(MeanCellError(screen, box, c.picture), c.cellError) << c.what;
            EXPECT_LT(MeanCellError(screen, box, c.picture, true), c.quadrantError) << c.what;
        }
    }
}

TEST(Symbols, ShowEachBarInItsColour) {
    const ScreenPicture card = Card(480);
    const PictureBox box = FitPicture({160, 60, 8, 16}, 0);
    const SymbolScreen screen =
        PlaySymbols(SymbolsImage(card, box, SymbolColours::TrueColour), 160, 60);
    for (int bar = 0; bar < 16; ++bar) {  // bars are 10 cells wide
        const SymbolCell& cell = screen.cells[static_cast<size_t>(30 * 160 + bar * 10 + 5)];
        EXPECT_EQ(MeanShown(cell), card.palette[static_cast<size_t>(bar)]) << "bar " << bar;
    }
}

// Colours are sent only when they change, and the nearest by lightness and
// hue is one of the cell's two (a colour between the palette's may mix in a
// second one).
TEST(Symbols, ColoursSentOnceAndNearest) {
    struct Case {
        Rgb colour;
        SymbolColours colours;
        uint32_t nearest;  // the nearest colour's code
        std::string sgr;   // where the palette has the colour: the space's SGR
    };
    const auto tc = SymbolColours::TrueColour;
    for (const Case& c : {
             Case{{109, 142, 202}, SymbolColours::Indexed16, 12, ""},  // a dull sky: blue
             Case{{40, 50, 110}, SymbolColours::Indexed16, 4, ""},     // a dark blue robe
             Case{{28, 64, 28}, SymbolColours::Indexed16, 2, ""},      // dark green
             Case{{170, 170, 170}, SymbolColours::Indexed16, 8, ""},   // grey stays grey
             Case{{0, 0, 0}, SymbolColours::Indexed16, 0, "40"},
             Case{{255, 255, 255}, SymbolColours::Indexed16, 15, "107"},
             Case{{109, 142, 202}, SymbolColours::Indexed256, 68, ""},
             Case{{128, 128, 128}, SymbolColours::Indexed256, 244, "48;5;244"},
             Case{{109, 142, 202}, tc, 0x6D8ECA, "48;2;109;142;202"},
         }) {
        const PictureBox box = FitPicture({80, 24, 8, 16}, 0);
        const std::string out = SymbolsImage(Uniform(c.colour), box, c.colours);
        EXPECT_EQ(out.find("\x1b[", 0), 0u);
        EXPECT_EQ(test::CountOf(out, "m"), 2u) << c.nearest << ": one colour, then the reset";
        const BlockCell cell = ComputeBlockCells(Uniform(c.colour), 1, 1, c.colours).cells[0];
        EXPECT_TRUE(cell.foreground == c.nearest || cell.background == c.nearest) << c.nearest;
        if (!c.sgr.empty()) {
            EXPECT_NE(out.find("H\x1b[" + c.sgr + "m "), std::string::npos) << c.sgr;
        }
    }
}

// A picture of the given pixels (row after row), each its own palette colour.
ScreenPicture Pixels(int width, const std::vector<Rgb>& colours) {
    ScreenPicture p;
    p.width = width;
    p.height = static_cast<int>(colours.size()) / width;
    for (size_t i = 0; i < colours.size(); ++i) {
        p.palette[i] = colours[i];
        p.indexes.push_back(static_cast<uint8_t>(i));
    }
    return p;
}

constexpr Rgb kRed{205, 0, 0}, kBlue{0, 0, 238}, kBlack{0, 0, 0}, kWhite{255, 255, 255};
constexpr uint32_t kRedCode = 0xCD0000, kBlueCode = 0x0000EE;

// The cells computed, before any byte: the split of each cell's quadrants into
// two colours nearest them, the lower right quadrant always in the background,
// and each colour as the terminal's colour depth sends it.
TEST(Symbols, CellsTakeTheNearestSplitInTheTerminalsColours) {
    struct Case {
        const char* what;
        ScreenPicture picture;  // one cell's quadrants unless said
        SymbolColours colours;
        BlockCell cell;
    };
    const auto tc = SymbolColours::TrueColour;
    for (const Case& c : {
             Case{"uniform", Pixels(2, {kRed, kRed, kRed, kRed}), tc, {0, kRedCode, kRedCode}},
             Case{"left and right",
                  Pixels(2, {kRed, kBlue, kRed, kBlue}),
                  tc,
                  {5, kRedCode, kBlueCode}},
             Case{"upper and lower",
                  Pixels(2, {kRed, kRed, kBlue, kBlue}),
                  tc,
                  {3, kRedCode, kBlueCode}},
             Case{"upper left alone",
                  Pixels(2, {kRed, kBlue, kBlue, kBlue}),
                  tc,
                  {1, kRedCode, kBlueCode}},
             Case{"lower right alone: it is the background",
                  Pixels(2, {kBlue, kBlue, kBlue, kRed}),
                  tc,
                  {7, kBlueCode, kRedCode}},
             Case{"diagonal", Pixels(2, {kRed, kBlue, kBlue, kRed}), tc, {6, kBlueCode, kRedCode}},
             // Three colours: the two nearest alike share a group, in their mean.
             Case{"a group's mean",
                  Pixels(2, {kBlack, kBlack, kWhite, {251, 251, 251}}),
                  tc,
                  {3, 0x000000, 0xFDFDFD}},
             // A quadrant of two pixels is their mean.
             Case{"a quadrant's mean",
                  Pixels(4, {kBlack, kWhite, kBlue, kBlue, kBlack, kWhite, kBlue, kBlue}),
                  tc,
                  {5, 0x808080, kBlueCode}},
             Case{"16 colours",
                  Pixels(2, {kRed, kRed, kBlue, kBlue}),
                  SymbolColours::Indexed16,
                  {3, 1, 4}},
             Case{"256 colours",
                  Pixels(2, {kRed, kRed, kBlue, kBlue}),
                  SymbolColours::Indexed256,
                  {3, 160, 21}},
             Case{"uniform in 256 colours",
                  Uniform({109, 142, 202}),
                  SymbolColours::Indexed256,
                  {0, 68, 68}},
             // A colour far between the palette's: the nearest mixed with
             // another in the cell, nearer in the mean than either alone.
             Case{"uniform in 16 colours",
                  Uniform({109, 142, 202}),
                  SymbolColours::Indexed16,
                  {1, 6, 12}},
             Case{"uniform, in the palette",
                  Uniform({0, 95, 175}),
                  SymbolColours::Indexed256,
                  {0, 25, 25}},
             // Two colours that the terminal shows alike make one.
             Case{"one named colour",
                  Pixels(2, {kRed, kRed, {200, 10, 10}, {200, 10, 10}}),
                  SymbolColours::Indexed16,
                  {0, 1, 1}},
         }) {
        const BlockCells grid = ComputeBlockCells(c.picture, 1, 1, c.colours);
        ASSERT_EQ(grid.cells.size(), 1u) << c.what;
        const BlockCell& got = grid.cells[0];
        EXPECT_EQ((std::array{uint32_t{got.quadrants}, got.foreground, got.background}),
                  (std::array{uint32_t{c.cell.quadrants}, c.cell.foreground, c.cell.background}))
            << c.what;
    }
}

// At the Linux console the colours are chosen from those the console shows,
// which a user may have set otherwise (setvtrgb).
TEST(Symbols, ConsoleCellsInTheConsolesOwnColours) {
    std::array<Rgb, 16> custom = kVgaColours;
    custom[2] = {200, 100, 0};  // an orange where VGA has green
    const Rgb orange{200, 100, 0};
    for (const auto& [colours, want] :
         {std::pair{kVgaColours, uint32_t{3}}, std::pair{custom, uint32_t{2}}}) {
        const BlockCell cell = ComputeBlockCells(Uniform(orange), 1, 1, SymbolColours::Console,
                                                 SymbolGlyphs::Halves, colours)
                                   .cells[0];
        EXPECT_EQ(cell.background, want);
    }
}

TEST(Symbols, CellsRowAfterRowOverTheWholePicture) {
    // 4x4 pixels in 2x2 cells: red, blue / blue, white.
    const ScreenPicture p = Pixels(4, {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue, kBlue,
                                       kBlue, kWhite, kWhite, kBlue, kBlue, kWhite, kWhite});
    const BlockCells grid = ComputeBlockCells(p, 2, 2, SymbolColours::TrueColour);
    EXPECT_EQ(grid.columns, 2);
    EXPECT_EQ(grid.rows, 2);
    std::vector<uint32_t> colours;
    for (const BlockCell& cell : grid.cells) {
        EXPECT_EQ(cell.quadrants, 0);
        EXPECT_EQ(cell.foreground, cell.background);
        colours.push_back(cell.background);
    }
    EXPECT_EQ(colours, (std::vector<uint32_t>{kRedCode, kBlueCode, kBlueCode, 0xFFFFFF}));
}

// The cells printed: each row at its cell, a colour sent only when it
// changes, and a cell turned round where that sends fewer.
TEST(Symbols, CellsPrintedWithTheFewestColourChanges) {
    struct Case {
        const char* what;
        int columns, rows;
        std::vector<BlockCell> cells;
        SymbolColours colours;
        std::string bytes;  // after the cursor's placement at row 3, column 5
    };
    const auto tc = SymbolColours::TrueColour;
    const std::string red = "205;0;0", blue = "0;0;238";
    const Case cases[] = {
        Case{"spaces in the background set",
             2,
             1,
             {{0, kRedCode, kRedCode}, {0, kRedCode, kRedCode}},
             tc,
             "\x1b[48;2;" + red + "m  "},
        // Never a full block, whose edge may leave the background showing.
        Case{"a space in its colour, though the foreground has it",
             2,
             1,
             {{5, kRedCode, kBlueCode}, {0, kRedCode, kRedCode}},
             tc,
             "\x1b[38;2;" + red + ";48;2;" + blue + "m\u258C\x1b[48;2;" + red + "m "},
        Case{"turned round rather than both colours sent",
             2,
             1,
             {{5, kRedCode, kBlueCode}, {5, kBlueCode, kRedCode}},
             tc,
             "\x1b[38;2;" + red + ";48;2;" + blue + "m\u258C\u2590"},
        Case{"only the colour that changed",
             2,
             1,
             {{5, kRedCode, kBlueCode}, {3, kRedCode, 0x000000}},
             tc,
             "\x1b[38;2;" + red + ";48;2;" + blue + "m\u258C\x1b[48;2;0;0;0m\u2580"},
        Case{"16 colours", 1, 1, {{3, 1, 12}}, SymbolColours::Indexed16, "\x1b[31;104m\u2580"},
        Case{"256 colours",
             1,
             1,
             {{3, 160, 21}},
             SymbolColours::Indexed256,
             "\x1b[38;5;160;48;5;21m\u2580"},
        Case{"each row at its cell",
             1,
             2,
             {{0, 1, 1}, {0, 1, 1}},
             SymbolColours::Indexed16,
             "\x1b[41m \x1b[5;6H "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintBlockCells({c.columns, c.rows, c.cells}, 3, 5, c.colours),
                  "\x1b[4;6H" + c.bytes + "\x1b[0m")
            << c.what;
    }
}

bool SameCells(const BlockCells& a, const BlockCells& b) {
    return a.columns == b.columns && a.rows == b.rows &&
           std::equal(a.cells.begin(), a.cells.end(), b.cells.begin(), b.cells.end(),
                      [](const BlockCell& x, const BlockCell& y) {
                          return x.quadrants == y.quadrants && x.foreground == y.foreground &&
                                 x.background == y.background;
                      });
}

TEST(Symbols, AMatchingKeptFromDrawingToDrawingChoosesTheSameCells) {
    // A redraw, then other pictures and sizes, then other colours (the Linux
    // console's twice, the second time in other colours of its own): each
    // drawing's cells as a drawing with a matching of its own chooses them.
    std::array<Rgb, 16> ownConsole = kVgaColours;
    ownConsole[1] = {0, 0, 200};  // VGA's red now a blue, nearer than its own
    struct Step {
        const char* what;
        ScreenPicture picture;
        int columns, rows;
        SymbolColours colours;
        std::array<Rgb, 16> console;
    };
    const ScreenPicture photo = WithColours(DitheredPhoto(480), PhotoColorMap());
    KeptCellMatch kept;
    for (const Step& step : {
             Step{"photo, 256 colours", photo, 80, 30, SymbolColours::Indexed256, kVgaColours},
             Step{"the same again", photo, 80, 30, SymbolColours::Indexed256, kVgaColours},
             Step{"the card", Card(480), 60, 25, SymbolColours::Indexed256, kVgaColours},
             Step{"photo, 16 colours", photo, 80, 30, SymbolColours::Indexed16, kVgaColours},
             Step{"the console", photo, 40, 15, SymbolColours::Console, kVgaColours},
             Step{"its own colours", photo, 40, 15, SymbolColours::Console, ownConsole},
             Step{"its own red", Uniform(ownConsole[1]), 2, 2, SymbolColours::Console, ownConsole},
             Step{"VGA's again", Uniform(ownConsole[1]), 2, 2, SymbolColours::Console, kVgaColours},
         }) {
        const BlockCells fresh =
            ComputeBlockCells(step.picture, step.columns, step.rows, step.colours,
                              SymbolGlyphs::Quadrants, step.console);
        const BlockCells again =
            ComputeBlockCells(step.picture, step.columns, step.rows, step.colours,
                              SymbolGlyphs::Quadrants, step.console, &kept);
        EXPECT_TRUE(SameCells(again, fresh)) << step.what;
    }
}

}  // namespace
}  // namespace imglook
