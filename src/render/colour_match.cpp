#include "render/colour_match.h"

#include <algorithm>
#include <cmath>

namespace imglook {
namespace {

// Hue counts this much more than lightness: the 256-colour cube's steps are
// coarse, and by lightness alone a dark blue becomes a teal and a dark green
// a grey.
constexpr float kHueWeight = 3;
// Chroma lost counts more than chroma gained: a colour shown greyer than it
// is loses its hue.
constexpr float kChromaLostWeight = 4, kChromaGainedWeight = 1;
// Below this chroma a colour reads as a grey; from the upper one on as a
// colour. The nearest colour keeps to the kind of the colour matched.
constexpr float kGreyChroma = 0.02F, kColourChroma = 0.04F;
// How much the mean colour of a cell counts beside its four quadrants: with
// it a cell of a colour between two of the palette's mixes both. A mean
// nearer than about a just noticeable difference (in OKLab distance) costs
// nothing, so that a colour the palette nearly has stays one colour rather
// than a texture.
constexpr float kMeanWeight = 12;
// The hue of a cell's mean, which the eye sees from a distance, counts twice
// as much as a quadrant's. (More mixes more: where a terminal's glyphs fall
// short of their cells, as st's may, a mixed cell shows streaks that a cell of
// one colour, a space, never does.)
constexpr float kMeanHueWeight = 2 * kHueWeight, kMeanChromaLostWeight = kChromaLostWeight;
constexpr float kUnnoticed = 0.015F;
// A cell's mean whose colour is seen (from this chroma on) shown with less
// than half its chroma reads as a grey, its hue gone, however near it comes
// otherwise: two colours that mix to a grey stand for neither. (16 colours
// mix that way often, red and cyan for a dull pink.)
constexpr float kHueSeenChroma = 0.025F, kGreyedMeanOff = 0.2F;

constexpr std::array<Rgb, 16> kXtermNamed{{{0, 0, 0},
                                           {205, 0, 0},
                                           {0, 205, 0},
                                           {205, 205, 0},
                                           {0, 0, 238},
                                           {205, 0, 205},
                                           {0, 205, 205},
                                           {229, 229, 229},
                                           {127, 127, 127},
                                           {255, 0, 0},
                                           {0, 255, 0},
                                           {255, 255, 0},
                                           {92, 92, 255},
                                           {255, 0, 255},
                                           {0, 255, 255},
                                           {255, 255, 255}}};

constexpr std::array<uint8_t, 16> kFirst16Codes{0, 1, 2,  3,  4,  5,  6,  7,
                                                8, 9, 10, 11, 12, 13, 14, 15};

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

struct Cube {
    std::array<uint8_t, 240> codes;
    std::array<Rgb, 240> colours;
};

constexpr Cube kCube = [] {
    Cube c{};
    for (int i = 16; i < 256; ++i) {
        const auto at = static_cast<size_t>(i - 16);
        c.codes[at] = static_cast<uint8_t>(i);
        if (i >= 232) {
            const auto v = static_cast<uint8_t>(8 + 10 * (i - 232));
            c.colours[at] = {v, v, v};
        } else {
            const int n = i - 16;
            c.colours[at] = {static_cast<uint8_t>(kCubeLevels[static_cast<size_t>(n / 36)]),
                             static_cast<uint8_t>(kCubeLevels[static_cast<size_t>(n / 6 % 6)]),
                             static_cast<uint8_t>(kCubeLevels[static_cast<size_t>(n % 6)])};
        }
    }
    return c;
}();

// The nearest of the cube's levels to each channel value.
constexpr std::array<uint8_t, 256> kNearestCubeLevel = [] {
    std::array<uint8_t, 256> nearest{};
    for (int v = 0; v < 256; ++v) {
        int best = 0;
        for (int i = 1; i < 6; ++i) {
            const int d = kCubeLevels[static_cast<size_t>(i)] - v;
            const int bestD = kCubeLevels[static_cast<size_t>(best)] - v;
            if ((d < 0 ? -d : d) < (bestD < 0 ? -bestD : bestD)) best = i;
        }
        nearest[static_cast<size_t>(v)] = static_cast<uint8_t>(best);
    }
    return nearest;
}();

float Chroma(const Perceived& p) {
    return p.chroma;
}

// Colours are told apart to 6 bits a channel: the cube's and the greys' steps
// all differ there.
constexpr size_t kKeyBits = 18;

size_t Key(const Rgb& c) {
    return size_t{c.red} >> 2 << 12 | size_t{c.green} >> 2 << 6 | size_t{c.blue} >> 2;
}

}  // namespace

Perceived Perceive(const Rgb& c) {
    static const std::array<float, 256> kLinear = [] {
        std::array<float, 256> linear{};
        for (size_t i = 0; i < linear.size(); ++i) {
            const double v = static_cast<double>(i) / 255;
            linear[i] =
                static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return linear;
    }();
    const float r = kLinear[c.red], g = kLinear[c.green], b = kLinear[c.blue];
    const float l = std::cbrt(0.4122214708F * r + 0.5363325363F * g + 0.0514459929F * b);
    const float m = std::cbrt(0.2119034982F * r + 0.6806995451F * g + 0.1073969566F * b);
    const float s = std::cbrt(0.0883024619F * r + 0.2817188376F * g + 0.6299787005F * b);
    Perceived p{0.2104542553F * l + 0.7936177850F * m - 0.0040720468F * s,
                1.9779984951F * l - 2.4285922050F * m + 0.4505937099F * s,
                0.0259040371F * l + 0.7827717662F * m - 0.8086757660F * s, 0};
    p.chroma = std::hypot(p.a, p.b);
    return p;
}

namespace {

// The lightness part of Distance2, its first term: the whole, a sum of terms
// of at least 0, is never less.
float LightnessDistance2(const Perceived& wanted, const Perceived& shown) {
    const float lightness = wanted.lightness - shown.lightness;
    return lightness * lightness;
}

float Distance2(const Perceived& wanted, const Perceived& shown, float hueWeight,
                float chromaLostWeight) {
    const float chroma = Chroma(wanted) - Chroma(shown);
    const float a = wanted.a - shown.a, b = wanted.b - shown.b;
    const float hue = std::max(a * a + b * b - chroma * chroma, 0.0F);
    const float chromaWeight = chroma > 0 ? chromaLostWeight : kChromaGainedWeight;
    return LightnessDistance2(wanted, shown) + chromaWeight * chroma * chroma + hueWeight * hue;
}

}  // namespace

float MeanCost(const Perceived& wanted, const Perceived& shown) {
    float off = std::max(
        std::sqrt(Distance2(wanted, shown, kMeanHueWeight, kMeanChromaLostWeight)) - kUnnoticed,
        0.0F);
    if (Chroma(wanted) >= kHueSeenChroma && Chroma(shown) < Chroma(wanted) / 2) {
        off += kGreyedMeanOff;
    }
    return kMeanWeight * off * off;
}

float PerceivedDistance2(const Perceived& wanted, const Perceived& shown) {
    return Distance2(wanted, shown, kHueWeight, kChromaLostWeight);
}

TerminalPalette Named16Palette() {
    return {kFirst16Codes, kXtermNamed};
}

TerminalPalette Cube256Palette() {
    return {kCube.codes, kCube.colours};
}

PaletteMatch MatchPalette(TerminalPalette palette) {
    PaletteMatch match{palette,
                       {},
                       std::vector<uint8_t>(size_t{1} << kKeyBits),
                       std::vector<uint8_t>(size_t{1} << kKeyBits),
                       0};
    match.looks.reserve(palette.colours.size());
    for (const Rgb& c : palette.colours) match.looks.push_back(Perceive(c));
    return match;
}

Perceived PerceiveCached(PerceivedCache* cache, const Rgb& c) {
    if (cache == nullptr) return Perceive(c);
    const uint32_t value = 1 + (uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue);
    const size_t at = (value * 0x9E3779B1U) >> (32 - kPerceivedBits);
    if (cache->colours[at] != value) {
        cache->colours[at] = value;
        cache->looks[at] = Perceive(c);
    }
    return cache->looks[at];
}

uint8_t NearestPosition(PaletteMatch& match, const Rgb& colour, bool keepKind,
                        PerceivedCache* cache) {
    uint8_t& known = (keepKind ? match.nearest : match.nearestAny)[Key(colour)];
    if (known != 0) return static_cast<uint8_t>(known - 1);
    const Perceived p = PerceiveCached(cache, colour);
    const float chroma = Chroma(p);
    // A grey among the greys and a colour among the colours, when the
    // palette has any of that kind.
    const auto kind = [&](const Perceived& candidate) {
        const float c = Chroma(candidate);
        if (!keepKind) return true;
        if (chroma < kGreyChroma) return c < kGreyChroma;
        if (chroma >= kColourChroma) return c >= kGreyChroma;
        return true;
    };
    size_t best = 0;
    float bestDistance = INFINITY;
    const auto consider = [&](size_t i) {
        // Where the lightness alone is as far as the best, the whole is too.
        if (!(LightnessDistance2(p, match.looks[i]) < bestDistance) || !kind(match.looks[i])) {
            return;
        }
        const float d = PerceivedDistance2(p, match.looks[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    };
    if (match.palette.colours.data() == kCube.colours.data()) {
        // The cube's colours within a step of the nearest level in each
        // channel, and the greys: the nearest look is among them.
        const int r = kNearestCubeLevel[colour.red], g = kNearestCubeLevel[colour.green],
                  b = kNearestCubeLevel[colour.blue];
        for (int i = std::max(r - 1, 0); i <= std::min(r + 1, 5); ++i) {
            for (int j = std::max(g - 1, 0); j <= std::min(g + 1, 5); ++j) {
                for (int k = std::max(b - 1, 0); k <= std::min(b + 1, 5); ++k) {
                    consider(static_cast<size_t>(36 * i + 6 * j + k));
                }
            }
        }
        for (size_t i = 216; i < 240; ++i) consider(i);
    } else {
        for (size_t i = 0; i < match.looks.size(); ++i) consider(i);
    }
    if (bestDistance == INFINITY) {  // none of the kind: any will do
        ++match.fallbacks;
        return NearestPosition(match, colour, false, cache);
    }
    known = static_cast<uint8_t>(best + 1);
    return static_cast<uint8_t>(best);
}

}  // namespace imglook
