// Colours as the eye tells them apart (OKLab) and the nearest of a terminal's
// palette to any colour: for block symbols in 256, 16 or 8 colours.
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

// The colours a drawing meets as perceived, remembered by their exact value
// in a table of 2^kPerceivedBits places: a colour in the place its value
// hashes to, until another met there takes it over.
inline constexpr unsigned kPerceivedBits = 15;
struct PerceivedCache {
    std::vector<uint32_t> colours;  // 1 + 0xRRGGBB; 0 while empty
    std::vector<Perceived> looks;
};

// The colour perceived, remembered in cache where there is one, else
// perceived anew.
Perceived PerceiveCached(PerceivedCache* cache, const Rgb& colour);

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
// cache: the colours perceived, where a colour not yet matched is perceived.
uint8_t NearestPosition(PaletteMatch& match, const Rgb& colour, bool keepKind = true,
                        PerceivedCache* cache = nullptr);

}  // namespace imglook
