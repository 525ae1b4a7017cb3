/*
 * Maps colour codes to the RGB values terminals show for them, and RGB values back to codes. Both
 * searches measure candidates through TerminalColour, so its tables decide every match. The 16
 * named colours are too few for plain RGB distance to keep a hue, so they are compared by Oklab
 * lightness and hue, while the 256-colour search takes one cube colour and one grey and keeps the
 * closer by squared RGB distance.
 */
#include "platform/screen/forms/terminal_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace imglook {
namespace {

// Oklab chroma below this is a grey: matched among the greys by lightness.
constexpr double kGreyChroma = 0.04;
// The weight of the hue's difference (between unit vectors, 0 to 4) beside
// the lightness's (0 to 1) in the distance to a named colour.
constexpr double kHueWeight = 0.2;

constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

int Square(int v) {
    return v * v;
}

// Squared, since only the order of distances matters; the largest, 3 * 255 * 255 = 195075, fits an
// int.
int Distance2(const Rgb& a, const Rgb& b) {
    return Square(a.red - b.red) + Square(a.green - b.green) + Square(a.blue - b.blue);
}

// Oklab lightness and the direction of its hue, for choosing among the 16
// named colours: a colour keeps its lightness and its hue (a dull sky stays
// blue, a grey stays grey).
struct Perceived {
    double lightness = 0, a = 0, b = 0;  // a, b: the hue as a unit vector
    bool chromatic = false;
};

// Undoes the sRGB curve, mixes the linear channels into three cone responses, takes their cube
// roots and combines those into lightness and two hue axes. Dividing the axes by the chroma leaves
// only the direction, so a dull and a vivid blue compare alike.
Perceived PerceivedColour(const Rgb& c) {
    const auto linear = [](uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.red), g = linear(c.green), b = linear(c.blue);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    Perceived p;
    p.lightness = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
    const double a = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    const double bb = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
    const double chroma = std::hypot(a, bb);
    p.chromatic = chroma >= kGreyChroma;
    // A grey keeps a = b = 0, which also avoids dividing by a chroma of zero, as black has.
    if (p.chromatic) {
        p.a = a / chroma;
        p.b = bb / chroma;
    }
    return p;
}

// A tie keeps the lower level: 115 lies 20 from both 95 and 135 and gives 95.
int NearestCubeLevel(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (std::abs(kCubeLevels[static_cast<size_t>(i)] - v) <
            std::abs(kCubeLevels[static_cast<size_t>(best)] - v)) {
            best = i;
        }
    }
    return best;
}

}  // namespace

Rgb TerminalColour(int index) {
    static constexpr std::array<Rgb, 16> kNamed{{{0, 0, 0},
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
    // Out-of-range indexes take the nearest end, so the table lookups below stay in bounds.
    index = std::clamp(index, 0, 255);
    if (index < 16) return kNamed[static_cast<size_t>(index)];
    if (index >= 232) {
        const auto v = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {v, v, v};
    }
    // The cube counts in base 6 with blue fastest: index 208 gives i = 192, levels 5, 2 and 0, so
    // (255, 135, 0).
    const int i = index - 16;
    return {static_cast<uint8_t>(kCubeLevels[static_cast<size_t>(i / 36)]),
            static_cast<uint8_t>(kCubeLevels[static_cast<size_t>(i / 6 % 6)]),
            static_cast<uint8_t>(kCubeLevels[static_cast<size_t>(i % 6)])};
}

uint8_t Nearest16(const Rgb& c) {
    // Worked out once, on the first call, since each entry costs several powers and cube roots.
    static const std::array<Perceived, 16> kNamed = [] {
        std::array<Perceived, 16> named{};
        for (size_t i = 0; i < named.size(); ++i) {
            named[i] = PerceivedColour(TerminalColour(static_cast<int>(i)));
        }
        return named;
    }();
    const Perceived p = PerceivedColour(c);
    uint8_t best = 0;
    double bestDistance = 1e9;
    for (size_t i = 0; i < kNamed.size(); ++i) {
        const Perceived& n = kNamed[i];
        // Both groups have members among the named colours, so best is always set by a real match.
        // Between greys the hue term is 0 and lightness alone decides.
        if (n.chromatic != p.chromatic) continue;
        const double hue = (p.a - n.a) * (p.a - n.a) + (p.b - n.b) * (p.b - n.b);
        const double d =
            (p.lightness - n.lightness) * (p.lightness - n.lightness) + kHueWeight * hue;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<uint8_t>(i);
        }
    }
    return best;
}

uint8_t Nearest256(const Rgb& c) {
    const int r = NearestCubeLevel(c.red), g = NearestCubeLevel(c.green),
              b = NearestCubeLevel(c.blue);
    const auto cube = static_cast<uint8_t>(16 + 36 * r + 6 * g + b);
    // The greys are 8, 18, up to 238, so taking off 3 before dividing by 10 rounds to the nearest:
    // a mean of 128 gives 125 / 10 = 12, index 244, which is exactly 128.
    const int grey = std::clamp((c.red + c.green + c.blue) / 3 - 3, 0, 237) / 10;
    const auto greyIndex = static_cast<uint8_t>(232 + std::min(grey, 23));
    // A tie goes to the cube.
    return Distance2(c, TerminalColour(greyIndex)) < Distance2(c, TerminalColour(cube)) ? greyIndex
                                                                                        : cube;
}

std::string_view BlackBackground(SymbolColours colours) {
    switch (colours) {
        case SymbolColours::TrueColour:
            // The leading 0 clears earlier attributes, then 40 sets a black that stays in force
            // where the longer code after it is not understood.
            return "\x1b[0;40;48;2;0;0;0m";
        case SymbolColours::Indexed256:
            return "\x1b[0;40;48;5;16m";
        case SymbolColours::Indexed16:
            break;
    }
    return "\x1b[0;40m";
}

}  // namespace imglook
