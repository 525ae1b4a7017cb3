// Block symbols played back as a terminal shows them and compared with the
// indexed picture.
#include "platform/screen/forms/symbols.h"

#include <gtest/gtest.h>

#include <string>

#include "pcx_writer.h"
#include "platform/screen/picture_box.h"
#include "symbol_screen.h"
#include "test_pictures.h"

namespace imglook {
namespace {

// Writes pictures as block symbols, plays the output onto a SymbolScreen and compares the cells
// with the picture. Cards and dithered photos test coverage and colour error in three colour
// modes, and the bars test exact colours. This helper makes an even picture, on which the bytes
// sent can be checked one sequence at a time. It sets only the height, so its 640 * 480 indexes
// rely on a default width of 640.
IndexedPicture16 Uniform(Rgb colour) {
    IndexedPicture16 p;
    p.height = 480;
    p.indexes.assign(640 * 480, 5);
    p.palette[5] = colour;
    return p;
}

TEST(Symbols, FillTheBoxNearThePicture) {
    struct Case {
        const char* what;
        IndexedPicture16 picture;
        SymbolColours colours;
        double cellError;      // mean RGB distance of a cell from the picture averaged over it
        double quadrantError;  // the same for each quarter of a cell
    };
    // Fewer colours get wider limits. The quarter limits are the looser ones, as a cell has two
    // colours at most for its four quarters.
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
        for (const auto& [columns, rows] :
             {std::pair{160, 60}, std::pair{64, 24}, std::pair{77, 31}}) {
            // The screen keeps 9 columns and 3 rows beyond the box, so cells written past its edge
            // are still seen and counted.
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
            // For 64x24 the total must be 1536; a gap or a cell in the margin changes it.
            EXPECT_EQ(written, columns * rows) << c.what << ": each cell of the box, once";
            EXPECT_EQ(blocks, written) << c.what << ": only spaces and block symbols";
            EXPECT_TRUE(out.ends_with("\x1b[0m")) << c.what;
            // The error limits hold for 160 columns, where a cell is 4 picture pixels wide.
            // Smaller boxes are checked for coverage alone.
            if (columns != 160) continue;
            EXPECT_LT(MeanCellError(screen, box, c.picture), c.cellError) << c.what;
            EXPECT_LT(MeanCellError(screen, box, c.picture, true), c.quadrantError) << c.what;
        }
    }
}

TEST(Symbols, ShowEachBarInItsColour) {
    const IndexedPicture16 card = Card(480);
    const PictureBox box = FitPicture({160, 60, 8, 16}, 0);
    const SymbolScreen screen =
        PlaySymbols(SymbolsImage(card, box, SymbolColours::TrueColour), 160, 60);
    for (int bar = 0; bar < 16; ++bar) {  // bars are 10 cells wide
        // Row 30 of 60, then the middle of the bar: bar 2 is read at column 25 of its columns 20
        // to 29.
        const SymbolCell& cell = screen.cells[static_cast<size_t>(30 * 160 + bar * 10 + 5)];
        EXPECT_EQ(MeanShown(cell), card.palette[static_cast<size_t>(bar)]) << "bar " << bar;
    }
}

// Colours are sent only when they change, and in 16 colours the nearest by
// lightness and hue.
TEST(Symbols, ColoursSentOnceAndNearest) {
    struct Case {
        Rgb colour;
        SymbolColours colours;
        std::string sgr;
    };
    // The cube index 68 is 16 + 36 + 12 + 4, or 95, 135, 215, the closest to 109, 142, 202. Grey
    // 128 is exactly 244, as 8 + 10 * 12 = 128.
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
        // Each colour sequence ends in m and nothing else in this output has one, because
        // placements end in H and the cells are spaces.
        for (size_t at = out.find('m'); at != std::string::npos; at = out.find('m', at + 1)) ++sgr;
        EXPECT_EQ(sgr, 2u) << c.sgr << ": one colour, then the reset";
        // Ties the colour to its place: right after a cursor placement and right before the first
        // cell.
        EXPECT_NE(out.find("H" + c.sgr + " "), std::string::npos) << c.sgr;
    }
}

}  // namespace
}  // namespace imglook
