#include "render/symbols.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "render/cell_choice.h"
#include "render/colour_match.h"
#include "util/sequences.h"

namespace imglook {
namespace {

// Quadrant block symbols by the quadrants they draw in the foreground colour:
// bit 0 upper left, 1 upper right, 2 lower left, 3 lower right.
constexpr std::array<std::string_view, 16> kQuadrantSymbols{
    " ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
    "\u2597", "\u259A", "\u2590", "\u259C", "\u2584", "\u2599", "\u259F", "\u2588"};

// The glyphs of the half splits alone, as the Linux console's fonts have them
// (the others are never chosen).
constexpr std::array<std::string_view, 16> kHalfSymbols{
    " ", "", "", "\u2580", "", "\u258C", "", "", "", "", "\u2590", "", "\u2584", "", "", "\u2588"};

void AppendNumber(std::string& out, unsigned n) {
    char digits[10];
    size_t length = sizeof digits;
    do {
        digits[--length] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    out.append(digits + length, sizeof digits - length);
}

// A colour in sixteenths of a step, so that means of means round once.
struct FineColour {
    int red = 0, green = 0, blue = 0;
};

constexpr int kFine = 16;

Rgb Rounded(const FineColour& fine) {
    const auto channel = [](int v) {
        return static_cast<uint8_t>(std::clamp((v + kFine / 2) / kFine, 0, 255));
    };
    return {channel(fine.red), channel(fine.green), channel(fine.blue)};
}

uint32_t RgbCode(const Rgb& c) {
    return uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
}

int64_t Norm2(const FineColour& c) {
    return int64_t{c.red} * c.red + int64_t{c.green} * c.green + int64_t{c.blue} * c.blue;
}

FineColour Mean(const FineColour* colours, unsigned mask, bool inMask) {
    int red = 0, green = 0, blue = 0, count = 0;
    for (unsigned q = 0; q < 4; ++q) {
        if (((mask >> q & 1) != 0) != inMask) continue;
        red += colours[q].red;
        green += colours[q].green;
        blue += colours[q].blue;
        ++count;
    }
    // Division by 1 to 4 as a multiplication, exact to well within a step.
    static constexpr std::array<int, 5> kInverse{0, 65536, 32768, 21845, 16384};
    const int inverse = kInverse[static_cast<size_t>(count)];
    return {(red * inverse + 32768) >> 16, (green * inverse + 32768) >> 16,
            (blue * inverse + 32768) >> 16};
}

void AppendColour(std::string& out, bool foreground, uint32_t code, SymbolColours colours) {
    switch (colours) {
        case SymbolColours::TrueColour:
            out += foreground ? "38;2;" : "48;2;";
            AppendNumber(out, code >> 16);
            out += ';';
            AppendNumber(out, code >> 8 & 255);
            out += ';';
            AppendNumber(out, code & 255);
            break;
        case SymbolColours::Indexed256:
            out += foreground ? "38;5;" : "48;5;";
            AppendNumber(out, code);
            break;
        case SymbolColours::Indexed16:
            AppendNumber(out, (foreground ? 30 : 40) + (code >= 8 ? 60 : 0) + code % 8);
            break;
        case SymbolColours::Console:
            // The console shows a bright foreground by bold, and only the
            // dark backgrounds.
            if (foreground) out += code >= 8 ? "1;" : "22;";
            AppendNumber(out, (foreground ? 30 : 40) + code % 8);
            break;
    }
}

// The splits that the terminal's glyphs draw.
CellSplits SplitsOf(SymbolGlyphs glyphs) {
    switch (glyphs) {
        case SymbolGlyphs::Quadrants:
            return kAllSplits;
        case SymbolGlyphs::Halves:
            return kHalfSplits;
        case SymbolGlyphs::Spaces:
            break;
    }
    return kSpacesOnly;
}

// The split nearest the quadrants in true colour, among those the glyphs
// draw: two groups, each shown in its mean colour, with the largest sum of
// |group sum|^2 / group size (the spread within the groups is what is left of
// the total). The lower right quadrant is in the background group.
unsigned NearestSplit(const FineColour* quadrant, CellSplits splits) {
    FineColour total;
    for (unsigned q = 0; q < 4; ++q) {
        total.red += quadrant[q].red;
        total.green += quadrant[q].green;
        total.blue += quadrant[q].blue;
    }
    unsigned mask = 0;
    int64_t best = 3 * Norm2(total);  // 12 |sum|^2 / 4
    for (unsigned m = 1; m < 8; ++m) {
        if ((splits >> m & 1) == 0 && (splits >> (m ^ 15) & 1) == 0) continue;
        FineColour inside;
        for (unsigned q = 0; q < 3; ++q) {
            if ((m >> q & 1) == 0) continue;
            inside.red += quadrant[q].red;
            inside.green += quadrant[q].green;
            inside.blue += quadrant[q].blue;
        }
        const FineColour outside{total.red - inside.red, total.green - inside.green,
                                 total.blue - inside.blue};
        const int k = std::popcount(m);
        const int64_t score = 12 / k * Norm2(inside) + 12 / (4 - k) * Norm2(outside);
        if (score > best) {
            best = score;
            mask = m;
        }
    }
    return mask;
}

// A quadrant's channels summed over its pixels, and how many.
struct Sum {
    int red = 0, green = 0, blue = 0, count = 0;
};

// The quadrant column qx's first pixel and the one past its last in a line
// of width pixels (at least one).
std::pair<int, int> QuadrantColumns(const std::vector<int>& xs, size_t qx, int width) {
    const int x0 = std::min(xs[qx], width - 1);
    return {x0, std::max(xs[qx + 1], x0 + 1)};
}

// Each palette colour's channels 21 bits apart, so that one add sums all
// three of a pixel: 8,224 pixels' sum still fits.
constexpr int kPackedShift = 21;
constexpr int kMostPacked = ((1 << kPackedShift) - 1) / 255;
constexpr uint64_t kPackedMask = (uint64_t{1} << kPackedShift) - 1;

std::array<uint64_t, 256> PackedColours(const std::array<Rgb, 256>& palette) {
    std::array<uint64_t, 256> packed{};
    for (size_t i = 0; i < packed.size(); ++i) {
        const Rgb& c = palette[i];
        packed[i] = uint64_t{c.red} | uint64_t{c.green} << kPackedShift |
                    uint64_t{c.blue} << 2 * kPackedShift;
    }
    return packed;
}

// Adds each quadrant's pixels of one line of colour indexes to its sum.
void AddIndexedLine(const uint8_t* line, const std::array<uint64_t, 256>& packed,
                    const std::vector<int>& xs, int width, std::vector<Sum>& sums) {
    for (size_t qx = 0; qx < sums.size(); ++qx) {
        const auto [x0, x1] = QuadrantColumns(xs, qx, width);
        Sum& sum = sums[qx];
        for (int x = x0; x < x1;) {
            const int end = std::min(x1, x + kMostPacked);
            uint64_t total = 0;
            for (; x < end; ++x) total += packed[line[x]];
            sum.red += static_cast<int>(total & kPackedMask);
            sum.green += static_cast<int>(total >> kPackedShift & kPackedMask);
            sum.blue += static_cast<int>(total >> 2 * kPackedShift);
        }
        sum.count += x1 - x0;
    }
}

// Adds each quadrant's pixels of one line of red, green and blue to its sum.
void AddDirectLine(const uint8_t* line, const std::vector<int>& xs, int width,
                   std::vector<Sum>& sums) {
    for (size_t qx = 0; qx < sums.size(); ++qx) {
        const auto [x0, x1] = QuadrantColumns(xs, qx, width);
        Sum& sum = sums[qx];
        for (int x = x0; x < x1; ++x) {
            sum.red += line[3 * x];
            sum.green += line[3 * x + 1];
            sum.blue += line[3 * x + 2];
        }
        sum.count += x1 - x0;
    }
}

// The palettes that the cells' colours are chosen from, for the indexed
// colours; console holds the Linux console's, for as long as the match.
CellMatch CellPalettes(SymbolColours colours, const ConsolePalettes& console) {
    switch (colours) {
        case SymbolColours::Indexed256:
            return MatchCells(Cube256Palette());
        case SymbolColours::Console:
            return MatchCells(ConsoleForeground(console), ConsoleBackground(console));
        case SymbolColours::TrueColour:
        case SymbolColours::Indexed16:
            break;
    }
    return MatchCells(Named16Palette());
}

// Whether the kept matching is for these colours: the same kind, and at the
// Linux console its colours, in the palettes that it points at.
bool Matches(const KeptCellMatch& kept, SymbolColours colours,
             const std::array<Rgb, 16>& consoleColours) {
    if (!kept.match || kept.colours != colours) return false;
    return colours != SymbolColours::Console ||
           (kept.console.colours == consoleColours &&
            kept.match->foreground.palette.colours.data() == kept.console.colours.data());
}

}  // namespace

BlockCells ComputeBlockCells(const ScreenPicture& picture, int columns, int rows,
                             SymbolColours colours, SymbolGlyphs glyphs,
                             const std::array<Rgb, 16>& consoleColours, KeptCellMatch* kept) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    const CellSplits splits = SplitsOf(glyphs);
    // Where each quadrant column and row starts in the picture; each covers
    // at least one pixel.
    const auto starts = [](int quadrants, int pixels) {
        std::vector<int> start(static_cast<size_t>(quadrants) + 1);
        for (int q = 0; q <= quadrants; ++q) {
            start[static_cast<size_t>(q)] = static_cast<int>(int64_t{q} * pixels / quadrants);
        }
        return start;
    };
    const std::vector<int> xs = starts(2 * columns, picture.width);
    const std::vector<int> ys = starts(2 * rows, picture.height);
    const bool indexed = colours != SymbolColours::TrueColour;
    KeptCellMatch own;
    KeptCellMatch& matching = kept != nullptr ? *kept : own;
    if (indexed && !Matches(matching, colours, consoleColours)) {
        matching.colours = colours;
        matching.console = ConsoleColours(consoleColours);
        matching.match.emplace(CellPalettes(colours, matching.console));
    }
    std::optional<CellMatch>& palettes = matching.match;
    std::vector<Sum> sums(static_cast<size_t>(2 * columns));
    std::vector<FineColour> upper(sums.size()), lower(sums.size());
    // The mean colour of each quadrant of quadrant row qy.
    const bool direct = DirectColour(picture);
    const std::array<uint64_t, 256> packed = PackedColours(picture.palette);
    const auto average = [&](int qy, std::vector<FineColour>& target) {
        std::fill(sums.begin(), sums.end(), Sum{});
        const int y0 = std::min(ys[static_cast<size_t>(qy)], picture.height - 1);
        const int y1 = std::max(ys[static_cast<size_t>(qy) + 1], y0 + 1);
        for (int y = y0; y < y1; ++y) {
            const size_t lineStart = static_cast<size_t>(y) * static_cast<size_t>(picture.width);
            if (direct) {
                AddDirectLine(picture.rgb.data() + 3 * lineStart, xs, picture.width, sums);
            } else {
                AddIndexedLine(picture.indexes.data() + lineStart, packed, xs, picture.width, sums);
            }
        }
        for (size_t qx = 0; qx < sums.size(); ++qx) {
            const Sum& s = sums[qx];
            const float scale = static_cast<float>(kFine) / static_cast<float>(s.count);
            const auto fine = [scale](int sum) {
                return static_cast<int>(static_cast<float>(sum) * scale + 0.5f);
            };
            target[qx] = {fine(s.red), fine(s.green), fine(s.blue)};
        }
    };

    BlockCells grid{columns, rows, std::vector<BlockCell>(static_cast<size_t>(columns * rows))};
    BlockCell* cell = grid.cells.data();
    for (int row = 0; row < rows; ++row) {
        average(2 * row, upper);
        average(2 * row + 1, lower);
        for (size_t column = 0; column < static_cast<size_t>(columns); ++column, ++cell) {
            const FineColour quadrant[4] = {upper[2 * column], upper[2 * column + 1],
                                            lower[2 * column], lower[2 * column + 1]};
            if (!indexed) {
                const unsigned mask = NearestSplit(quadrant, splits);
                const uint32_t back = RgbCode(Rounded(Mean(quadrant, mask, false)));
                const uint32_t front =
                    mask == 0 ? back : RgbCode(Rounded(Mean(quadrant, mask, true)));
                *cell = front == back ? BlockCell{0, back, back}
                                      : BlockCell{static_cast<uint8_t>(mask), front, back};
                continue;
            }
            const std::array<Rgb, 4> looks{Rounded(quadrant[0]), Rounded(quadrant[1]),
                                           Rounded(quadrant[2]), Rounded(quadrant[3])};
            const CellChoice choice = ChooseCell(looks, *palettes, splits);
            const uint32_t front = palettes->foreground.palette.codes[choice.foreground];
            const uint32_t back = palettes->Background().palette.codes[choice.background];
            unsigned mask = choice.split;
            if (mask == 0) {
                *cell = {0, back, back};
            } else if (palettes->samePalette && (mask & 8) != 0) {
                // The lower right quadrant in the background, as in true colour.
                *cell = {static_cast<uint8_t>(mask ^ 15), back, front};
            } else {
                *cell = {static_cast<uint8_t>(mask), front, back};
            }
        }
    }
    return grid;
}

std::string PrintBlockCells(const BlockCells& grid, int row, int column, SymbolColours colours,
                            SymbolGlyphs glyphs) {
    const CellSplits splits = SplitsOf(glyphs);
    const std::array<std::string_view, 16>& symbols =
        glyphs == SymbolGlyphs::Quadrants ? kQuadrantSymbols : kHalfSymbols;
    // Turned round, a cell keeps its colours only where both are of one palette.
    const bool swappable = colours != SymbolColours::Console;
    std::string out;
    out.reserve(grid.cells.size() * 8);
    uint32_t foreground = UINT32_MAX, background = UINT32_MAX;  // as last sent; none yet
    const BlockCell* cell = grid.cells.data();
    for (int y = 0; y < grid.rows; ++y) {
        out += CursorTo(row + y, column);
        for (int x = 0; x < grid.columns; ++x, ++cell) {
            unsigned mask = cell->quadrants;
            uint32_t front = cell->foreground, back = cell->background;
            // A cell of one colour is a space in its background colour, so
            // that no glyph's edge shows; else the orientation that changes
            // fewer colours, where the glyphs have both.
            if (mask == 0) {
                front = back;
            } else if (swappable && (splits >> (mask ^ 15) & 1) != 0 &&
                       int{front != foreground} + int{back != background} >
                           int{back != foreground} + int{front != background}) {
                std::swap(front, back);
                mask ^= 15;
            }
            const bool setFront = mask != 0 && front != foreground;
            const bool setBack = mask != 15 && back != background;
            if (setFront || setBack) {
                out += "\x1b[";
                if (setFront) AppendColour(out, true, front, colours);
                if (setFront && setBack) out += ';';
                if (setBack) AppendColour(out, false, back, colours);
                out += 'm';
                if (setFront) foreground = front;
                if (setBack) background = back;
            }
            out += symbols[mask];
        }
    }
    out += "\x1b[0m";
    return out;
}

std::string SymbolsImage(const ScreenPicture& picture, const PictureBox& box, SymbolColours colours,
                         SymbolGlyphs glyphs, const std::array<Rgb, 16>& consoleColours,
                         KeptCellMatch* kept) {
    return PrintBlockCells(
        ComputeBlockCells(picture, box.columns, box.rows, colours, glyphs, consoleColours, kept),
        box.row, box.column, colours, glyphs);
}

std::string DrawSymbols(const PictureDrawing& d) {
    return SymbolsImage(*d.picture, d.box, d.colours, d.glyphs,
                        d.consoleColours != nullptr ? *d.consoleColours : kVgaColours, d.cellMatch);
}

}  // namespace imglook
