// The quick cell search (bounds, colours perceived and cells remembered)
// against the plain one that tries every pair and split and perceives every
// colour anew: the same cells for whole pictures.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pcx_writer.h"
#include "render/cell_choice.h"
#include "support/plain_cell_search.h"
#include "symbol_screen.h"
#include "test_pictures.h"

namespace imglook {
namespace {

// The mean colour of each quarter of each cell of a columns x rows box over
// the picture, cell after cell: four colours a cell.
std::vector<std::array<Rgb, 4>> Quarters(const ScreenPicture& p, int columns, int rows) {
    std::vector<std::array<Rgb, 4>> cells;
    const auto mean = [&](int qx, int qy) {
        return Average(p, qx * p.width / (2 * columns), (qx + 1) * p.width / (2 * columns),
                       qy * p.height / (2 * rows), (qy + 1) * p.height / (2 * rows));
    };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            cells.push_back({mean(2 * column, 2 * row), mean(2 * column + 1, 2 * row),
                             mean(2 * column, 2 * row + 1), mean(2 * column + 1, 2 * row + 1)});
        }
    }
    return cells;
}

// Pixels of any colour, and a few of the palette's own among them.
ScreenPicture Noise(int width, int height, uint32_t seed) {
    ScreenPicture p;
    p.width = width;
    p.height = height;
    std::mt19937 random(seed);
    const TerminalPalette cube = Cube256Palette();
    for (int i = 0; i < width * height; ++i) {
        const Rgb c = random() % 4 == 0
                          ? cube.colours[random() % cube.colours.size()]
                          : Rgb{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                static_cast<uint8_t>(random())};
        p.rgb.insert(p.rgb.end(), {c.red, c.green, c.blue});
    }
    return p;
}

TEST(CellChoice, QuickIsPlain) {
    const ConsolePalettes vga = ConsoleColours(kVgaColours);
    std::array<Rgb, 16> own = kVgaColours;
    own[1] = {200, 30, 40};
    own[4] = {20, 40, 160};
    own[9] = {250, 120, 90};
    const ConsolePalettes console = ConsoleColours(own);
    // No grey among the backgrounds: a grey falls back to a colour.
    std::array<Rgb, 16> tinted = kVgaColours;
    tinted[0] = {40, 0, 60};
    tinted[7] = {190, 150, 110};
    const ConsolePalettes noGrey = ConsoleColours(tinted);
    struct Colours {
        const char* what;
        TerminalPalette front;
        std::optional<TerminalPalette> back;
    };
    const Colours palettes[] = {
        {"256 colours", Cube256Palette(), std::nullopt},
        {"16 colours", Named16Palette(), std::nullopt},
        {"VGA console", ConsoleForeground(vga), ConsoleBackground(vga)},
        {"a console's own colours", ConsoleForeground(console), ConsoleBackground(console)},
        {"a console without greys", ConsoleForeground(noGrey), ConsoleBackground(noGrey)},
    };
    struct Picture {
        const char* what;
        ScreenPicture picture;
    };
    const Picture pictures[] = {
        {"card", Card(480)},
        {"photo", WithColours(DitheredPhoto(480), PhotoColorMap())},
        {"noise", Noise(160, 100, 7)},
    };
    for (const Picture& picture : pictures) {
        for (const auto& [columns, rows] :
             {std::pair{160, 60}, std::pair{77, 31}, std::pair{80, 50}}) {
            const std::vector<std::array<Rgb, 4>> cells = Quarters(picture.picture, columns, rows);
            for (const Colours& colours : palettes) {
                // One match for every kind of glyphs in turn, as a cell met
                // again with other glyphs is chosen anew.
                CellMatch quick = MatchCells(colours.front, colours.back);
                CellMatch plain = MatchCells(colours.front, colours.back);
                std::array<int, 3> differ{};
                for (const std::array<Rgb, 4>& cell : cells) {
                    size_t n = 0;
                    for (const CellSplits splits : {kAllSplits, kHalfSplits, kSpacesOnly}) {
                        const CellChoice a = ChooseCell(cell, quick, splits);
                        const CellChoice b = test::PlainCellSearch(cell, plain, splits);
                        differ[n++] += a.foreground != b.foreground ||
                                       a.background != b.background || a.split != b.split;
                    }
                }
                EXPECT_EQ(differ, (std::array<int, 3>{}))
                    << picture.what << " " << columns << "x" << rows << ", " << colours.what
                    << " (quadrants, halves, spaces)";
            }
        }
    }
}

}  // namespace
}  // namespace imglook
