// The picture's box on the terminal: 4:3, centred, within what the picture
// can use and, for sixel, clear of the bottom row.
#include "render/picture_box.h"

#include <gtest/gtest.h>

#include <array>

namespace imglook {
namespace {

// Runs FitPicture over a table of terminals and compares the whole box, then checks rules that
// hold for each case whatever its numbers: inside the terminal, close to 4:3, and room for whole
// sixel bands.
TEST(PictureBox, FitsTheLargest4To3Box) {
    struct Case {
        const char* what;
        TerminalGeometry terminal;
        int bandHeight;
        PictureBox box;
    };
    for (const Case& c : {
             // A terminal is columns, rows, cell width and height, then optionally the largest
             // graphic. For sixel at 80x24, 23 rows of 16 pixels give 368, cut to 366 for whole
             // bands; 4:3 makes that 488 wide, so 61 columns, starting at (80 - 61) / 2 = 9.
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
        EXPECT_LE(b.row + b.rows, c.terminal.rows - (c.bandHeight > 0 ? 1 : 0)) << c.what;
        EXPECT_LE(b.column + b.columns, c.terminal.columns) << c.what;
        // Whole pixels cannot always be 4:3: 66 by 49 is 1.347, about 0.014 off.
        EXPECT_NEAR(double(b.pixelWidth) / b.pixelHeight, 4.0 / 3, 0.02) << c.what;
        if (c.bandHeight > 0) {
            // Height rounded up to whole bands of six, as a last band may paint below the picture:
            // 750 stays 750, within 58 rows of 13 pixels, 754.
            const int banded = (b.pixelHeight + 5) / 6 * 6;
            EXPECT_LE(banded, b.rows * c.terminal.cellHeight) << c.what << ": bands fit its rows";
        }
    }
}

}  // namespace
}  // namespace imglook
