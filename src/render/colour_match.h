// Colours as the eye tells them apart (OKLab) and the nearest of a terminal's
// palette to any colour: for block symbols in 256, 16 or 8 colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/perceived.h"
#include "util/rgb.h"

namespace imglook {

// A colour as the eye tells it apart.
Perceived Perceive(const Rgb& colour);

// A colour's hue as CIELAB places it.
SeenHue SeeHue(const Rgb& colour);

// A colour as perceived and its hue, side by side: one read.
struct LookAndHue {
    Perceived look;
    SeenHue hue;
};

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
struct PerceivedColour {
    uint32_t colour = 0;  // 1 + 0xRRGGBB; 0 while empty
    Perceived look;
};
struct PerceivedCache {
    std::vector<PerceivedColour> places;  // a colour and its look side by side: one read
};

// The colour perceived, remembered in cache where there is one, else
// perceived anew.
Perceived PerceiveCached(PerceivedCache* cache, const Rgb& colour);

// A palette's colours with their looks, and the nearest of them to each
// colour met, remembered by its value to 6 bits a channel for one drawing.
struct PaletteMatch {
    TerminalPalette palette;
    std::vector<Perceived> looks;
    std::vector<SeenHue> hues;
    std::vector<uint8_t> nearest;       // 1 + position in the palette; 0 when not yet found
    std::vector<uint8_t> nearestAny;    // the same, of either kind
    std::vector<uint8_t> nearestRough;  // the same, for RoughNearestPosition
    unsigned fallbacks = 0;             // colours of a kind that the palette had none of
};

PaletteMatch MatchPalette(TerminalPalette palette);

// Colours are told apart to 6 bits a channel: the cube's and the greys' steps
// all differ there.
inline constexpr unsigned kNearestKeyBits = 18;

inline size_t NearestKey(const Rgb& c) {
    return size_t{c.red} >> 2 << 12 | size_t{c.green} >> 2 << 6 | size_t{c.blue} >> 2;
}

// Colours told apart to 4 bits a channel, for RoughNearestPosition.
inline constexpr unsigned kRoughKeyBits = 12;

inline size_t RoughKey(const Rgb& c) {
    return size_t{c.red} >> 4 << 8 | size_t{c.green} >> 4 << 4 | size_t{c.blue} >> 4;
}

// NearestPosition for a colour not yet matched: finds it and remembers it.
uint8_t FindNearestPosition(PaletteMatch& match, const Rgb& colour, bool keepKind,
                            PerceivedCache* cache);

// The position in the palette of the colour that looks nearest; with
// keepKind, a grey for a grey and a colour for a colour where the palette has
// that kind.
// cache: the colours perceived, where a colour not yet matched is perceived.
inline uint8_t NearestPosition(PaletteMatch& match, const Rgb& colour, bool keepKind = true,
                               PerceivedCache* cache = nullptr) {
    const uint8_t known = (keepKind ? match.nearest : match.nearestAny)[NearestKey(colour)];
    if (known != 0) return static_cast<uint8_t>(known - 1);
    return FindNearestPosition(match, colour, keepKind, cache);
}

// The position of the colour, of either kind, that looks nearest to the
// middle of the colour's step of 16 in each channel: near enough for a colour
// worked out from others, found once for the whole step.
uint8_t RoughNearestPosition(PaletteMatch& match, const Rgb& colour);

}  // namespace imglook
