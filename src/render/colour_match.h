// Colours as the eye tells them apart (OKLab), the nearest of a terminal's
// palette to any colour, and the two colours and split of a symbol cell: for
// block symbols in 256, 16 or 8 colours.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "util/rgb.h"

namespace imglook {

// A colour in OKLab: lightness from 0 to 1, the two opponent axes, and its
// chroma (the length of a, b).
struct Perceived {
    float lightness = 0, a = 0, b = 0;
    float chroma = 0;
};

Perceived Perceive(const Rgb& colour);

// How different the colour shown looks from the colour wanted, squared:
// lightness, chroma and hue, hue and chroma lost weighted above lightness so
// that a blue stays a blue where the palette has coarse steps.
float PerceivedDistance2(const Perceived& wanted, const Perceived& shown);

// The colours a terminal's cell can take for its foreground or background.
struct TerminalPalette {
    std::span<const uint8_t> codes;  // each colour's index as sent
    std::span<const Rgb> colours;    // and the colour it shows
};

// xterm's 16 named colours and the 240 of the cube and the greys (the first
// 16 of the 256 left out, since terminals let users change them).
TerminalPalette Named16Palette();
TerminalPalette Cube256Palette();

// The Linux console's colours: 16 foregrounds (the bright ones by bold) and
// 8 backgrounds, from colours (VGA's unless the console says its own).
struct ConsolePalettes {
    std::array<Rgb, 16> colours;
    std::array<uint8_t, 16> codes;
};
constexpr ConsolePalettes ConsoleColours(const std::array<Rgb, 16>& colours) {
    return {colours, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
}
inline TerminalPalette ConsoleForeground(const ConsolePalettes& c) {
    return {c.codes, c.colours};
}
inline TerminalPalette ConsoleBackground(const ConsolePalettes& c) {
    return {std::span(c.codes).first(8), std::span(c.colours).first(8)};
}

// The Linux console's own colours before a program changes them: VGA's.
inline constexpr std::array<Rgb, 16> kVgaColours{{{0, 0, 0},
                                                  {170, 0, 0},
                                                  {0, 170, 0},
                                                  {170, 85, 0},
                                                  {0, 0, 170},
                                                  {170, 0, 170},
                                                  {0, 170, 170},
                                                  {170, 170, 170},
                                                  {85, 85, 85},
                                                  {255, 85, 85},
                                                  {85, 255, 85},
                                                  {255, 255, 85},
                                                  {85, 85, 255},
                                                  {255, 85, 255},
                                                  {85, 255, 255},
                                                  {255, 255, 255}}};

// The looks of the colours a drawing meets, remembered by their exact value
// in a table of 2^kLookBits places: a colour in the place its value hashes
// to, until another met there takes it over.
inline constexpr unsigned kLookBits = 15;
struct LookCache {
    std::vector<uint32_t> colours;  // 1 + 0xRRGGBB; 0 while empty
    std::vector<Perceived> looks;
};

// The look of a colour, remembered in seen where there is one.
Perceived Look(LookCache* seen, const Rgb& colour);

// How much a cell's mean shown as shown costs beside the mean wanted: nothing
// within about a just noticeable difference, hue and chroma lost weighted
// above a quadrant's, and more again for a colour shown as a grey.
float MeanCost(const Perceived& wanted, const Perceived& shown);

// A palette's colours with their looks, and the nearest of them to each
// colour met, remembered by its value to 6 bits a channel for one drawing.
struct PaletteMatch {
    TerminalPalette palette;
    std::vector<Perceived> looks;
    std::vector<uint8_t> nearest;     // 1 + position in the palette; 0 when not yet found
    std::vector<uint8_t> nearestAny;  // the same, of either kind
    unsigned fallbacks = 0;           // colours of a kind that the palette had none of
};

PaletteMatch MatchPalette(TerminalPalette palette);

// The position in the palette of the colour that looks nearest; with
// keepKind, a grey for a grey and a colour for a colour where the palette has
// that kind.
// seen: the looks met, where a colour not yet matched is perceived.
uint8_t NearestPosition(PaletteMatch& match, const Rgb& colour, bool keepKind = true,
                        LookCache* seen = nullptr);

// Which glyphs draw a cell: bit m set when the split m (bit q of m: quadrant
// q in the foreground colour, 0 upper left, 1 upper right, 2 lower left, 3
// lower right) has a glyph. A space (split 0) is always there.
using CellSplits = uint16_t;
inline constexpr CellSplits kAllSplits = 0xFFFF;                // the quadrant symbols
inline constexpr CellSplits kHalfSplits = 1 | 1 << 3 | 1 << 12  // space, upper, lower,
                                          | 1 << 5 | 1 << 10    // left, right half
                                          | 1 << 15;            // full block
inline constexpr CellSplits kSpacesOnly = 1;

// A cell as drawn: positions in the foreground and background palettes, and
// the split. A cell of one colour is split 0, in the background colour, when
// the background palette has it.
struct CellChoice {
    uint8_t foreground = 0, background = 0;
    uint8_t split = 0;
};

// A cell met before: its quadrants, the splits it was chosen from (0 while
// the place is empty) and its choice.
inline constexpr unsigned kChosenBits = 13;
struct ChosenCell {
    std::array<Rgb, 4> quadrants{};
    CellSplits splits = 0;
    CellChoice choice;
};

// The palettes of a drawing's cells, foreground and background, the looks of
// the colours met (the cells' quadrants and means, the mixes of two colours
// in a cell), and the cells chosen, in 2^kChosenBits places by their
// quadrants, as a cell met again is chosen again.
struct CellMatch {
    PaletteMatch foreground, background;
    bool samePalette = true;  // the background's is the foreground's
    LookCache seen;
    std::vector<ChosenCell> chosen;

    PaletteMatch& Background() { return samePalette ? foreground : background; }
};

// Without a background palette, the foreground's serves both.
CellMatch MatchCells(TerminalPalette foreground,
                     std::optional<TerminalPalette> background = std::nullopt);

// The colours and split nearest the cell's four quadrants, and nearest their
// mean too, so that a colour between two of the palette's is shown as a mix of
// both in the cell (a dither within the cell) where that looks nearer.
// Quick passes over the pairs and splits that cannot cost less than the best
// so far and remembers looks and cells; Plain tries every one and perceives
// every colour anew: the same choice, for tests to hold the quick one to.
enum class CellSearch : uint8_t { Quick, Plain };
CellChoice ChooseCell(const std::array<Rgb, 4>& quadrants, CellMatch& match, CellSplits splits,
                      CellSearch search = CellSearch::Quick);

}  // namespace imglook
