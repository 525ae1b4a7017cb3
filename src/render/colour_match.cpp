#include "render/colour_match.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace imglook {
namespace {

// From this chroma on a colour reads as a colour (below kGreyChroma as a
// grey). The nearest colour keeps to the kind of the colour matched.
constexpr float kColourChroma = 0.04F;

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

// Each channel value in linear light.
const std::array<float, 256>& LinearLight() {
    static const std::array<float, 256> kLinear = [] {
        std::array<float, 256> linear{};
        for (size_t i = 0; i < linear.size(); ++i) {
            const double v = static_cast<double>(i) / 255;
            linear[i] =
                static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return linear;
    }();
    return kLinear;
}

// The cube root of t (a normal float above 0), to about a part in 10^5: an
// estimate from the exponent's bits, bettered twice by Newton's method.
float CubeRoot(float t) {
    float y = std::bit_cast<float>(std::bit_cast<uint32_t>(t) / 3 + 0x2A5137A0U);
    y = (2 * y + t / (y * y)) * (1 / 3.0F);
    return (2 * y + t / (y * y)) * (1 / 3.0F);
}

}  // namespace

Perceived Perceive(const Rgb& c) {
    const std::array<float, 256>& linear = LinearLight();
    const float r = linear[c.red], g = linear[c.green], b = linear[c.blue];
    const float l = std::cbrt(0.4122214708F * r + 0.5363325363F * g + 0.0514459929F * b);
    const float m = std::cbrt(0.2119034982F * r + 0.6806995451F * g + 0.1073969566F * b);
    const float s = std::cbrt(0.0883024619F * r + 0.2817188376F * g + 0.6299787005F * b);
    Perceived p{0.2104542553F * l + 0.7936177850F * m - 0.0040720468F * s,
                1.9779984951F * l - 2.4285922050F * m + 0.4505937099F * s,
                0.0259040371F * l + 0.7827717662F * m - 0.8086757660F * s, 0};
    p.chroma = std::hypot(p.a, p.b);
    return p;
}

SeenHue SeeHue(const Rgb& c) {
    const std::array<float, 256>& linear = LinearLight();
    const float r = linear[c.red], g = linear[c.green], b = linear[c.blue];
    // CIE XYZ relative to D65's white, then CIELAB's a and b.
    const float x = (0.4124F * r + 0.3576F * g + 0.1805F * b) * (1 / 0.95047F);
    const float y = 0.2126F * r + 0.7152F * g + 0.0722F * b;
    const float z = (0.0193F * r + 0.1192F * g + 0.9505F * b) * (1 / 1.08883F);
    const auto f = [](float t) {
        return t > 216.0F / 24389 ? CubeRoot(t) : (24389.0F / 27 * t + 16) * (1 / 116.0F);
    };
    const float a = 500 * (f(x) - f(y)), bb = 200 * (f(y) - f(z));
    const float chroma = std::sqrt(a * a + bb * bb);
    const float length = std::max(chroma, kHueFullChroma);
    return {a / length, bb / length, chroma};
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
                       {},
                       std::vector<uint8_t>(size_t{1} << kNearestKeyBits),
                       std::vector<uint8_t>(size_t{1} << kNearestKeyBits),
                       std::vector<uint8_t>(size_t{1} << kRoughKeyBits),
                       0};
    match.looks.reserve(palette.colours.size());
    match.hues.reserve(palette.colours.size());
    for (const Rgb& c : palette.colours) {
        match.looks.push_back(Perceive(c));
        match.hues.push_back(SeeHue(c));
    }
    return match;
}

Perceived PerceiveCached(PerceivedCache* cache, const Rgb& c) {
    if (cache == nullptr) return Perceive(c);
    const uint32_t value = 1 + (uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue);
    const size_t at = (value * 0x9E3779B1U) >> (32 - kPerceivedBits);
    PerceivedColour& place = cache->places[at];
    if (place.colour != value) place = {value, Perceive(c)};
    return place.look;
}

namespace {

// The position of the colour that looks nearest to colour, perceived as p;
// with keepKind, among those of its kind; the palette's size when it has
// none of that kind.
size_t NearestOf(const PaletteMatch& match, const Rgb& colour, const Perceived& p, bool keepKind) {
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
    size_t best = match.looks.size();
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
    return best;
}

}  // namespace

uint8_t FindNearestPosition(PaletteMatch& match, const Rgb& colour, bool keepKind,
                            PerceivedCache* cache) {
    const size_t best = NearestOf(match, colour, PerceiveCached(cache, colour), keepKind);
    if (best == match.looks.size()) {  // none of the kind: any will do
        ++match.fallbacks;
        return NearestPosition(match, colour, false, cache);
    }
    (keepKind ? match.nearest : match.nearestAny)[NearestKey(colour)] =
        static_cast<uint8_t>(best + 1);
    return static_cast<uint8_t>(best);
}

uint8_t RoughNearestPosition(PaletteMatch& match, const Rgb& colour) {
    uint8_t& known = match.nearestRough[RoughKey(colour)];
    if (known == 0) {
        // The middle of the colour's step stands for every colour in it.
        const auto middle = [](uint8_t v) { return static_cast<uint8_t>((v & 0xF0) | 8); };
        const Rgb m{middle(colour.red), middle(colour.green), middle(colour.blue)};
        known = static_cast<uint8_t>(NearestOf(match, m, Perceive(m), false) + 1);
    }
    return static_cast<uint8_t>(known - 1);
}

}  // namespace imglook
