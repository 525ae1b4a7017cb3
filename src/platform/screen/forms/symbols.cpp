#include "platform/screen/forms/symbols.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "platform/util/sequences.h"

namespace imglook {
namespace {

// Quadrant block symbols by the quadrants they draw in the foreground colour:
// bit 0 upper left, 1 upper right, 2 lower left, 3 lower right.
constexpr std::array<std::string_view, 16> kQuadrantSymbols{
    " ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
    "\u2597", "\u259A", "\u2590", "\u259C", "\u2584", "\u2599", "\u259F", "\u2588"};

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

// The colour as sent: its code (the RGB value itself or the index chosen) and
// the colour it shows.
struct SentColour {
    uint32_t code = 0;
    FineColour shown;
};

// Chooses and remembers the colour sent for each colour met, by its 15-bit
// value, for the indexed forms.
struct ColourChoice {
    SymbolColours colours;
    std::vector<uint16_t> chosen;  // 1 + index; 0 when not yet chosen

    explicit ColourChoice(SymbolColours c)
        : colours(c), chosen(c == SymbolColours::TrueColour ? 0 : 1 << 15) {}

    SentColour Send(const FineColour& fine) {
        const auto channel = [](int v) {
            return static_cast<uint8_t>(std::clamp((v + kFine / 2) / kFine, 0, 255));
        };
        const Rgb c{channel(fine.red), channel(fine.green), channel(fine.blue)};
        if (colours == SymbolColours::TrueColour) {
            return {uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue,
                    {c.red * kFine, c.green * kFine, c.blue * kFine}};
        }
        const size_t key =
            size_t{c.red} >> 3 << 10 | size_t{c.green} >> 3 << 5 | size_t{c.blue} >> 3;
        if (chosen[key] == 0) {
            chosen[key] = static_cast<uint16_t>(
                1 + (colours == SymbolColours::Indexed16 ? Nearest16(c) : Nearest256(c)));
        }
        const int index = chosen[key] - 1;
        const Rgb shown = TerminalColour(index);
        return {static_cast<uint32_t>(index),
                {shown.red * kFine, shown.green * kFine, shown.blue * kFine}};
    }
};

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
    }
}

}  // namespace

BlockCells ComputeBlockCells(const IndexedPicture16& picture, int columns, int rows,
                             SymbolColours colours) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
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
    ColourChoice choice(colours);
    struct Sum {
        int red = 0, green = 0, blue = 0, count = 0;
    };
    std::vector<Sum> sums(static_cast<size_t>(2 * columns));
    std::vector<FineColour> upper(sums.size()), lower(sums.size());
    // The mean colour of each quadrant of quadrant row qy, as it would be sent
    // in the indexed forms.
    const std::array<Rgb, 16> palette = picture.palette;
    const auto average = [&](int qy, std::vector<FineColour>& target) {
        std::fill(sums.begin(), sums.end(), Sum{});
        const int y0 = std::min(ys[static_cast<size_t>(qy)], picture.height - 1);
        const int y1 = std::max(ys[static_cast<size_t>(qy) + 1], y0 + 1);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* line = picture.indexes.data() +
                                  static_cast<size_t>(y) * static_cast<size_t>(picture.width);
            for (size_t qx = 0; qx < sums.size(); ++qx) {
                const int x0 = std::min(xs[qx], picture.width - 1);
                const int x1 = std::max(xs[qx + 1], x0 + 1);
                int red = 0, green = 0, blue = 0;
                for (int x = x0; x < x1; ++x) {
                    const Rgb c = palette[line[x] & 15];
                    red += c.red;
                    green += c.green;
                    blue += c.blue;
                }
                Sum& sum = sums[qx];
                sum.red += red;
                sum.green += green;
                sum.blue += blue;
                sum.count += x1 - x0;
            }
        }
        for (size_t qx = 0; qx < sums.size(); ++qx) {
            const Sum& s = sums[qx];
            const float scale = static_cast<float>(kFine) / static_cast<float>(s.count);
            const auto fine = [scale](int sum) {
                return static_cast<int>(static_cast<float>(sum) * scale + 0.5f);
            };
            target[qx] = {fine(s.red), fine(s.green), fine(s.blue)};
            if (colours != SymbolColours::TrueColour) target[qx] = choice.Send(target[qx]).shown;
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
            // The split of the quadrants into two groups, each shown in its
            // mean colour, that is nearest them: the one with the largest
            // sum of |group sum|^2 / group size (the spread within the groups
            // is what is left of the total). The lower right quadrant is in
            // the background group.
            FineColour total;
            for (const FineColour& q : quadrant) {
                total.red += q.red;
                total.green += q.green;
                total.blue += q.blue;
            }
            unsigned mask = 0;
            int64_t best = 3 * Norm2(total);  // 12 |sum|^2 / 4
            for (unsigned m = 1; m < 8; ++m) {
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
            const SentColour back = choice.Send(Mean(quadrant, mask, false));
            if (mask == 0) {
                *cell = {0, back.code, back.code};
                continue;
            }
            const SentColour front = choice.Send(Mean(quadrant, mask, true));
            *cell = front.code == back.code
                        ? BlockCell{0, back.code, back.code}
                        : BlockCell{static_cast<uint8_t>(mask), front.code, back.code};
        }
    }
    return grid;
}

std::string PrintBlockCells(const BlockCells& grid, int row, int column, SymbolColours colours) {
    std::string out;
    out.reserve(grid.cells.size() * 8);
    uint32_t foreground = UINT32_MAX, background = UINT32_MAX;  // as last sent; none yet
    const BlockCell* cell = grid.cells.data();
    for (int y = 0; y < grid.rows; ++y) {
        out += CursorTo(row + y, column);
        for (int x = 0; x < grid.columns; ++x, ++cell) {
            unsigned mask = cell->quadrants;
            uint32_t front = cell->foreground, back = cell->background;
            if (mask == 0) {
                // One colour: a space in the background colour or a full
                // block in the foreground colour, whichever is already set.
                mask = back == background || back != foreground ? 0 : 15;
                front = back;
            } else if (int{front != foreground} + int{back != background} >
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
            out += kQuadrantSymbols[mask];
        }
    }
    out += "\x1b[0m";
    return out;
}

std::string SymbolsImage(const IndexedPicture16& picture, const PictureBox& box,
                         SymbolColours colours) {
    return PrintBlockCells(ComputeBlockCells(picture, box.columns, box.rows, colours), box.row,
                           box.column, colours);
}

std::string DrawSymbols(const PictureDrawing& d) {
    return SymbolsImage(*d.picture, d.box, d.colours);
}

}  // namespace imglook
