/*
 * Plays a terminal's output stream onto a grid of cells and scores how near the result comes to a
 * source picture; it also builds pictures to score against. PlaySymbols keeps a cursor and a pen,
 * lets colour sequences change the pen, and stores the pen together with the quadrant shares from
 * Coverage in the cell a symbol lands on. The two error functions then walk a box of that grid,
 * blend each cell's two colours by its shares and compare the blend with Average over the matching
 * pixels. They read a finished screen, so the stream has to be played first.
 */
#include "symbol_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "render/terminal_colours.h"
#include "support/pixel_colour.h"

namespace imglook {
namespace {

// The position of a symbol is a bit mask of the quadrants it fills: bit 0 upper left, bit 1 upper
// right, bit 2 lower left, bit 3 lower right. U+259B stands at 7, so all but the lower right are
// filled. Reordering the table would change what Coverage returns.
constexpr std::array<std::string_view, 16> kSymbols{
    " ",      "\u2598", "\u259D", "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
    "\u2597", "\u259A", "\u2590", "\u259C", "\u2584", "\u2599", "\u259F", "\u2588"};

// The share of each quadrant that a block symbol covers in the foreground
// colour; false when it is no block symbol.
bool Coverage(std::string_view symbol, std::array<double, 4>& share) {
    // The half and full blocks are found here, so the eighths below need not treat them specially.
    // When nothing matches, share is left as it was.
    for (size_t q = 0; q < kSymbols.size(); ++q) {
        if (kSymbols[q] != symbol) continue;
        for (size_t bit = 0; bit < 4; ++bit) share[bit] = (q >> bit & 1) != 0 ? 1 : 0;
        return true;
    }
    // Eighth blocks: lower ones U+2581-2587, left ones U+2589-258F, upper and
    // right eighths U+2594, U+2595.
    if (symbol.size() != 3 || symbol[0] != '\xE2' || symbol[1] != '\x96') return false;
    // U+2580 to U+25BF encode as E2 96 and a third byte from 80h, so that byte alone gives the
    // offset.
    const int code = static_cast<unsigned char>(symbol[2]) - 0x80;  // from U+2580
    double lower = -1, left = -1;
    if (code >= 1 && code <= 7) lower = code / 8.0;
    if (code >= 9 && code <= 15) left = (16 - code) / 8.0;
    if (code == 0x14) lower = 7 / 8.0;  // upper eighth: the background is below
    if (code == 0x15) left = 7 / 8.0;
    if (lower < 0 && left < 0) return false;
    // Splits a share of the whole cell between its two halves, the first filling up before the
    // second starts. U+2586 covers 6/8 from below: the lower half gets 1 and the upper half 0.5.
    const auto half = [](double whole, bool first) {
        return first ? std::clamp(whole * 2, 0.0, 1.0) : std::clamp(whole * 2 - 1, 0.0, 1.0);
    };
    if (lower >= 0) {
        share = {half(lower, false), half(lower, false), half(lower, true), half(lower, true)};
        // The upper eighth was worked out as its seven-eighths background, which gives 0.75 above
        // and 1 below; inverting leaves 0.25 above and 0 below.
        if (code == 0x14) share = {1 - share[0], 1 - share[1], 1 - share[2], 1 - share[3]};
    } else {
        share = {half(left, true), half(left, false), half(left, true), half(left, false)};
        if (code == 0x15) share = {1 - share[0], 1 - share[1], 1 - share[2], 1 - share[3]};
    }
    return true;
}

Rgb Mix(const Rgb& f, const Rgb& b, double share) {
    const auto mix = [share](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(x * share + y * (1 - share)));
    };
    return {mix(f.red, b.red), mix(f.green, b.green), mix(f.blue, b.blue)};
}

std::vector<int> Parameters(std::string_view text) {
    // Starting with one zero means that an empty text still yields a parameter, so "ESC[m" resets
    // the pen just as "ESC[0m" does. Colons part numbers like semicolons: "38:5:12" gives 38, 5,
    // 12.
    std::vector<int> n{0};
    for (const char c : text) {
        if (c == ';' || c == ':') {
            n.push_back(0);
        } else if (c >= '0' && c <= '9') {
            n.back() = n.back() * 10 + (c - '0');
        }
    }
    return n;
}

void ApplySgr(const std::vector<int>& n, SymbolCell& pen) {
    // Parameters act from left to right, so a later colour overrides an earlier one; codes not
    // listed here leave the pen alone.
    for (size_t k = 0; k < n.size(); ++k) {
        const int v = n[k];
        if (v == 0) {
            pen.foreground = TerminalColour(7);
            pen.background = TerminalColour(0);
        } else if (v >= 30 && v <= 37) {
            pen.foreground = TerminalColour(v - 30);
        } else if (v >= 90 && v <= 97) {
            pen.foreground = TerminalColour(v - 90 + 8);
        } else if (v >= 40 && v <= 47) {
            pen.background = TerminalColour(v - 40);
        } else if (v >= 100 && v <= 107) {
            pen.background = TerminalColour(v - 100 + 8);
        } else if ((v == 38 || v == 48) && k + 2 < n.size() && n[k + 1] == 5) {
            (v == 38 ? pen.foreground : pen.background) = TerminalColour(n[k + 2]);
            // Steps over the arguments of the extended colour. Otherwise the last number of
            // "38;5;0" would be taken for a reset, or that of "38;5;31" for another foreground
            // colour.
            k += 2;
        } else if ((v == 38 || v == 48) && k + 4 < n.size() && n[k + 1] == 2) {
            (v == 38 ? pen.foreground : pen.background) = {static_cast<uint8_t>(n[k + 2]),
                                                           static_cast<uint8_t>(n[k + 3]),
                                                           static_cast<uint8_t>(n[k + 4])};
            k += 4;
        }
    }
}

double Distance(const Rgb& a, const Rgb& b) {
    const double r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
    return std::sqrt(r * r + g * g + bl * bl);
}

// CIELAB (D65) chroma and hue angle in degrees.
std::pair<double, double> ChromaAndHue(const Rgb& c) {
    // Undoes the sRGB transfer curve, since the matrix below holds for linear light only.
    const auto linear = [](uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.red), g = linear(c.green), b = linear(c.blue);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    const double a = 500 * (f(x) - f(y)), bb = 200 * (f(y) - f(z));
    // The hue lies between -180 and 180 degrees, so two hues close to each other can differ by
    // almost 360 as numbers; MeanHueError allows for that. Near grey both a and b are close to 0
    // and the angle means little.
    return {std::hypot(a, bb), std::atan2(bb, a) * 180 / 3.14159265358979};
}

}  // namespace

Rgb Average(const ScreenPicture& p, int x0, int x1, int y0, int y1) {
    // Widens an empty range to one pixel, which also keeps n from being 0 in the divisions below.
    // Ranges come out empty when the picture has fewer pixels than the box has cells: 3 pixels
    // over 8 cells give cell 1 the range 0 to 0.
    x1 = std::max(x1, x0 + 1);
    y1 = std::max(y1, y0 + 1);
    int64_t r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = PixelColour(p, static_cast<size_t>(y * p.width + x));
            r += c.red;
            g += c.green;
            b += c.blue;
            ++n;
        }
    }
    // Adding n / 2 rounds to the nearest value instead of down: the bytes 1 and 2 average to (3 +
    // 1) / 2 = 2.
    return {static_cast<uint8_t>((r + n / 2) / n), static_cast<uint8_t>((g + n / 2) / n),
            static_cast<uint8_t>((b + n / 2) / n)};
}

SymbolScreen PlaySymbols(std::string_view s, int columns, int rows) {
    SymbolScreen screen;
    screen.columns = columns;
    screen.rows = rows;
    screen.cells.resize(static_cast<size_t>(columns * rows));
    SymbolCell pen;
    int row = 0, column = 0;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
            size_t end = i + 2;
            while (end < s.size() && (s[end] < 0x40 || s[end] > 0x7E)) ++end;
            // A sequence cut off by the end of the stream is dropped, and the playing ends there.
            if (end >= s.size()) break;
            const std::vector<int> n = Parameters(s.substr(i + 2, end - i - 2));
            if (s[end] == 'm') ApplySgr(n, pen);
            if (s[end] == 'H') {
                // Cursor positions count from 1 in the stream and from 0 here; a missing or zero
                // parameter means 1. "ESC[5;10H" gives row 4, column 9.
                row = std::max(n[0], 1) - 1;
                column = (n.size() > 1 ? std::max(n[1], 1) : 1) - 1;
            }
            i = end + 1;
            continue;
        }
        const auto lead = static_cast<unsigned char>(s[i]);
        // The lead byte of a UTF-8 sequence tells its length, so a symbol of several bytes takes
        // up one cell.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view symbol = s.substr(i, length);
        i += length;
        // There is no wrapping: the column stays past the edge, and each further symbol counts as
        // outside until a cursor placement brings it back.
        if (column >= columns || row >= rows) {
            ++screen.outside;
            continue;
        }
        SymbolCell& cell = screen.cells[static_cast<size_t>(row * columns + column)];
        // The pen's own shares stay zero, so a symbol that Coverage rejects leaves a cell of pure
        // background with block false. Assigning the pen whole also clears what an earlier symbol
        // left in the cell.
        cell = pen;
        cell.written = true;
        cell.block = Coverage(symbol, cell.share);
        ++column;
    }
    return screen;
}

Rgb MeanShown(const SymbolCell& cell) {
    return Mix(cell.foreground, cell.background,
               (cell.share[0] + cell.share[1] + cell.share[2] + cell.share[3]) / 4);
}

Rgb QuadrantShown(const SymbolCell& cell, int quadrant) {
    return Mix(cell.foreground, cell.background, cell.share[static_cast<size_t>(quadrant)]);
}

double MeanCellError(const SymbolScreen& screen, const PictureBox& box,
                     const ScreenPicture& picture, bool quadrants) {
    double total = 0;
    int count = 0;
    const int split = quadrants ? 2 : 1;
    // With quadrants the box is handled as a grid twice as fine each way; dividing by split leads
    // back to the cell, and the remainder picks the quadrant.
    const int across = box.columns * split, down = box.rows * split;
    for (int y = 0; y < down; ++y) {
        for (int x = 0; x < across; ++x) {
            const int row = box.row + y / split, column = box.column + x / split;
            if (row >= screen.rows || column >= screen.columns) continue;
            const SymbolCell& cell =
                screen.cells[static_cast<size_t>(row * screen.columns + column)];
            // Magenta stands in for a cell that was never written or holds no block symbol, so
            // that a gap costs something even over black, where the distance is about 361.
            Rgb shown{255, 0, 255};
            if (cell.written && cell.block) {
                shown = quadrants ? QuadrantShown(cell, (y % 2) * 2 + x % 2) : MeanShown(cell);
            }
            // Neighbouring ranges share their bounds, so the pixels are divided without gaps or
            // overlaps even when the sizes don't divide evenly: 10 pixels over 4 cells start at 0,
            // 2, 5 and 7.
            const Rgb want =
                Average(picture, x * picture.width / across, (x + 1) * picture.width / across,
                        y * picture.height / down, (y + 1) * picture.height / down);
            total += Distance(shown, want);
            ++count;
        }
    }
    // The result is also 0 when no cell of the box lies on the screen, so 0 by itself does not
    // prove a match.
    return count == 0 ? 0 : total / count;
}

double MeanHueError(const SymbolScreen& screen, const PictureBox& box,
                    const ScreenPicture& picture) {
    double total = 0;
    int count = 0;
    for (int y = 0; y < box.rows; ++y) {
        for (int x = 0; x < box.columns; ++x) {
            const int row = box.row + y, column = box.column + x;
            if (row >= screen.rows || column >= screen.columns) continue;
            const Rgb want = Average(
                picture, x * picture.width / box.columns, (x + 1) * picture.width / box.columns,
                y * picture.height / box.rows, (y + 1) * picture.height / box.rows);
            const auto [wantChroma, wantHue] = ChromaAndHue(want);
            // Judged by the picture's colour, not the shown one: greys have no steady hue to
            // compare and stay out of the mean altogether.
            if (wantChroma < 10) continue;
            const SymbolCell& cell =
                screen.cells[static_cast<size_t>(row * screen.columns + column)];
            const auto [shownChroma, shownHue] = ChromaAndHue(MeanShown(cell));
            const double apart = std::fabs(shownHue - wantHue);
            // Takes the shorter way round the circle: hues of 170 and -170 are 340 apart as
            // numbers, but 20 degrees as angles.
            total += shownChroma < 5 ? 90 : std::min(apart, 360 - apart);
            ++count;
        }
    }
    return count == 0 ? 0 : total / count;
}

ScreenPicture WithColours(const IndexedPicture& picture, const std::array<uint8_t, 48>& map) {
    ScreenPicture p;
    p.width = picture.width;
    p.height = picture.height;
    p.indexes = picture.pixels;
    for (size_t i = 0; i < 16; ++i) p.palette[i] = {map[i * 3], map[i * 3 + 1], map[i * 3 + 2]};
    return p;
}

ScreenPicture Blocks256() {
    ScreenPicture p;
    p.width = 320;
    p.height = 200;
    p.colours = 256;
    for (int i = 0; i < 256; ++i) {
        // Red alone makes all 256 colours distinct; green wraps at 256, so entry 7 gets 259 - 256
        // = 3.
        p.palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 37),
                                             static_cast<uint8_t>(255 - i)};
    }
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Sixteen blocks across and sixteen down use every index once by row 191. The last
            // eight rows compute 256 and up, which wraps, so they repeat the first row of blocks.
            p.indexes.push_back(static_cast<uint8_t>(x / 20 + y / 12 * 16));
        }
    }
    return p;
}

ScreenPicture ShadesDirect() {
    ScreenPicture p;
    p.width = 640;
    p.height = 480;
    p.colours = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Direct colour is stored as three bytes a pixel in rgb, and indexes stays empty.
            // Dividing by 639 and 479 makes the shades reach exactly 255 at the last column and
            // row.
            p.rgb.insert(p.rgb.end(),
                         {static_cast<uint8_t>(x * 255 / 639), static_cast<uint8_t>(y * 255 / 479),
                          static_cast<uint8_t>(x * y % 256)});
        }
    }
    return p;
}

ScreenPicture PhotoDirect(int width, int height) {
    ScreenPicture p;
    p.width = width;
    p.height = height;
    p.colours = 0;
    // The fixed seed gives the same picture on every run, so scores can be compared between runs.
    uint32_t noise = 12345;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            noise = noise * 1103515245 + 12345;
            // The top four bits give noise from -8 to 7. They are used because the low bits of
            // such a generator repeat after short periods.
            const int n = static_cast<int>(noise >> 28) - 8;
            const auto level = [n](double v) {
                return static_cast<uint8_t>(std::clamp(static_cast<int>(v) + n, 0, 255));
            };
            // Positions are scaled to a 320x240 picture, so the shapes and the grey ramp keep
            // their proportions at any size.
            const double across = x * 320.0 / width, down = y * 240.0 / height;
            if (down < 40) {
                // One noisy level serves all three channels, which keeps the ramp a true grey. It
                // reaches 255, before noise, at the last column, and needs a width of at least 2.
                const uint8_t grey = level(x * 255.0 / (width - 1));
                p.rgb.insert(p.rgb.end(), {grey, grey, grey});
                continue;
            }
            const double sky = 120 + 100 * std::sin(across / 40.0) * std::cos(down / 30.0);
            p.rgb.insert(p.rgb.end(), {level(sky * 0.6 + down / 3.0), level(90 + across / 4.0),
                                       level(255 - sky / 2)});
        }
    }
    return p;
}

}  // namespace imglook
