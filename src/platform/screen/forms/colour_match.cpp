#include "platform/screen/forms/colour_match.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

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

float Chroma(const Perceived& p) {
    return p.chroma;
}

// Colours are told apart to 6 bits a channel: the cube's and the greys' steps
// all differ there.
constexpr size_t kKeyBits = 18;

size_t Key(const Rgb& c) {
    return size_t{c.red} >> 2 << 12 | size_t{c.green} >> 2 << 6 | size_t{c.blue} >> 2;
}

uint8_t Channel(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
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

float Distance2(const Perceived& wanted, const Perceived& shown, float hueWeight,
                float chromaLostWeight) {
    const float lightness = wanted.lightness - shown.lightness;
    const float chroma = Chroma(wanted) - Chroma(shown);
    const float a = wanted.a - shown.a, b = wanted.b - shown.b;
    const float hue = std::max(a * a + b * b - chroma * chroma, 0.0F);
    const float chromaWeight = chroma > 0 ? chromaLostWeight : kChromaGainedWeight;
    return lightness * lightness + chromaWeight * chroma * chroma + hueWeight * hue;
}

float MeanCost(const Perceived& wanted, const Perceived& shown) {
    const float off = std::max(
        std::sqrt(Distance2(wanted, shown, kMeanHueWeight, kMeanChromaLostWeight)) - kUnnoticed,
        0.0F);
    return kMeanWeight * off * off;
}

}  // namespace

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
                       std::vector<uint8_t>(size_t{1} << kKeyBits)};
    match.looks.reserve(palette.colours.size());
    for (const Rgb& c : palette.colours) match.looks.push_back(Perceive(c));
    return match;
}

uint8_t NearestPosition(PaletteMatch& match, const Rgb& colour, bool keepKind) {
    uint8_t& known = (keepKind ? match.nearest : match.nearestAny)[Key(colour)];
    if (known != 0) return static_cast<uint8_t>(known - 1);
    const Perceived p = Perceive(colour);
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
        if (!kind(match.looks[i])) return;
        const float d = PerceivedDistance2(p, match.looks[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    };
    if (match.palette.colours.data() == kCube.colours.data()) {
        // The cube's colours within a step of the nearest level in each
        // channel, and the greys: the nearest look is among them.
        const int r = NearestCubeLevel(colour.red), g = NearestCubeLevel(colour.green),
                  b = NearestCubeLevel(colour.blue);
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
        return NearestPosition(match, colour, false);
    }
    known = static_cast<uint8_t>(best + 1);
    return static_cast<uint8_t>(best);
}

namespace {

constexpr size_t kMostCandidates = 8;

// How many quadrants each split has in the foreground colour.
constexpr std::array<uint8_t, 16> kQuadrantsIn{0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// The palette's colours worth trying for a cell: the nearest to each quadrant
// and to the mean, and those on the far side of the mean from the nearest to
// it, which mixed with that one in 1, 2 or 3 quadrants give the mean.
struct Candidates {
    std::array<uint8_t, kMostCandidates> positions{};
    size_t count = 0;

    void Add(uint8_t position) {
        if (std::find(positions.begin(), positions.begin() + static_cast<long>(count), position) ==
            positions.begin() + static_cast<long>(count)) {
            positions[count++] = position;
        }
    }
};

Candidates CandidatesFor(PaletteMatch& match, const std::array<Rgb, 4>& quadrants,
                         const Rgb& mean) {
    Candidates c;
    for (const Rgb& q : quadrants) c.Add(NearestPosition(match, q));
    const uint8_t nearest = NearestPosition(match, mean);
    c.Add(nearest);
    const Rgb& p = match.palette.colours[nearest];
    const auto beyond = [&](int times, int over) {
        const auto channel = [&](uint8_t m, uint8_t n) {
            return Channel((4 * m - (4 - times) * n + over / 2) / over);
        };
        return Rgb{channel(mean.red, p.red), channel(mean.green, p.green),
                   channel(mean.blue, p.blue)};
    };
    // A grey may mix with a colour to show a duller one.
    c.Add(NearestPosition(match, beyond(1, 1), false));  // three of the nearest, one of it
    c.Add(NearestPosition(match, beyond(2, 2), false));  // two and two
    c.Add(NearestPosition(match, beyond(3, 3), false));  // one of the nearest, three of it
    return c;
}

// The mean colour of a cell with inForeground of its quadrants in f, the rest
// in b.
Rgb Mix(const Rgb& f, const Rgb& b, int inForeground) {
    const auto mix = [inForeground](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>((x * inForeground + y * (4 - inForeground) + 2) / 4);
    };
    return {mix(f.red, b.red), mix(f.green, b.green), mix(f.blue, b.blue)};
}

}  // namespace

CellMatch MatchCells(TerminalPalette foreground, std::optional<TerminalPalette> background) {
    CellMatch match{MatchPalette(foreground),
                    background ? MatchPalette(*background) : PaletteMatch{},
                    !background.has_value(),
                    {},
                    {}};
    const size_t mixes = foreground.colours.size() * match.Background().palette.colours.size() * 3;
    match.mixes.resize(mixes);
    match.mixKnown.resize(mixes);
    return match;
}

namespace {

// The look of a cell with inForeground (1 to 3) of its quadrants in the
// foreground colour f, the rest in the background colour b.
const Perceived& MixLook(CellMatch& match, uint8_t f, uint8_t b, int inForeground) {
    const size_t at = (f * match.Background().palette.colours.size() + b) * 3 +
                      static_cast<size_t>(inForeground - 1);
    if (match.mixKnown[at] == 0) {
        match.mixKnown[at] = 1;
        match.mixes[at] = Perceive(Mix(match.foreground.palette.colours[f],
                                       match.Background().palette.colours[b], inForeground));
    }
    return match.mixes[at];
}

}  // namespace

CellChoice ChooseCell(const std::array<Rgb, 4>& quadrants, CellMatch& match, CellSplits splits) {
    PaletteMatch& foreground = match.foreground;
    PaletteMatch& background = match.Background();
    const auto mean = [&](uint8_t Rgb::*channel) {
        int sum = 0;
        for (const Rgb& q : quadrants) sum += q.*channel;
        return static_cast<uint8_t>((sum + 2) / 4);
    };
    const Rgb average{mean(&Rgb::red), mean(&Rgb::green), mean(&Rgb::blue)};

    // A cell of one colour that the background palette has as it is.
    const bool uniform = quadrants[0] == quadrants[1] && quadrants[0] == quadrants[2] &&
                         quadrants[0] == quadrants[3];
    if (uniform) {
        const uint8_t nearest = NearestPosition(background, average);
        if (background.palette.colours[nearest] == average) return {0, nearest, 0};
    }
    // The looks of the quadrants and the mean, each colour seen once.
    std::array<Perceived, 4> looks;
    for (size_t q = 0; q < 4; ++q) {
        size_t same = 0;
        while (same < q && quadrants[same] != quadrants[q]) ++same;
        looks[q] = same < q ? looks[same] : Perceive(quadrants[q]);
    }
    const Perceived meanLook = uniform ? looks[0] : Perceive(average);

    const Candidates fronts = CandidatesFor(foreground, quadrants, average);
    const Candidates backs =
        &foreground == &background ? fronts : CandidatesFor(background, quadrants, average);
    // Each candidate's distance from each quadrant.
    const auto distances = [&](const PaletteMatch& match, const Candidates& c) {
        std::array<std::array<float, 4>, kMostCandidates> d{};
        for (size_t i = 0; i < c.count; ++i) {
            for (size_t q = 0; q < 4; ++q) {
                d[i][q] = PerceivedDistance2(looks[q], match.looks[c.positions[i]]);
            }
        }
        return d;
    };
    const auto front = distances(foreground, fronts);
    const auto back = distances(background, backs);
    // The cost of the mean shown in one candidate, as first needed.
    const auto meanCosts = [&](const PaletteMatch& match, const Candidates& c) {
        return [&match, &c, &meanLook, known = std::array<float, kMostCandidates>{},
                found = 0U](size_t i) mutable {
            if ((found >> i & 1) == 0) {
                known[i] = MeanCost(meanLook, match.looks[c.positions[i]]);
                found |= 1U << i;
            }
            return known[i];
        };
    };
    auto frontMean = meanCosts(foreground, fronts);
    auto backMean = meanCosts(background, backs);

    // Every pair and split in turn, the first of the least cost kept. All
    // terms are at least 0 and a float sum does not fall as a term grows, so
    // a pair or split whose quadrants alone cost no less than the best so far
    // is passed over: its full cost could not be less.
    CellChoice best;
    float bestCost = INFINITY;
    for (size_t j = 0; j < backs.count; ++j) {
        const std::array<float, 4>& b = back[j];
        for (size_t i = 0; i < fronts.count; ++i) {
            const std::array<float, 4>& f = front[i];
            float least = 0;
            for (size_t q = 0; q < 4; ++q) least += std::min(f[q], b[q]);
            if (!(least < bestCost)) continue;
            std::array<float, 5> meanCost{};
            unsigned costed = 0;  // bit k: meanCost[k] is known
            for (unsigned split = 0; split < 16; ++split) {
                if ((splits >> split & 1) == 0) continue;
                float quadrantsCost = 0;
                for (size_t q = 0; q < 4; ++q) quadrantsCost += (split >> q & 1) != 0 ? f[q] : b[q];
                if (!(quadrantsCost < bestCost)) continue;
                const unsigned k = kQuadrantsIn[split];
                if ((costed >> k & 1) == 0) {
                    meanCost[k] =
                        k == 0 ? backMean(j)
                        : k == 4
                            ? frontMean(i)
                            : MeanCost(meanLook, MixLook(match, fronts.positions[i],
                                                         backs.positions[j], static_cast<int>(k)));
                    costed |= 1U << k;
                }
                float cost = meanCost[k];
                for (size_t q = 0; q < 4; ++q) cost += (split >> q & 1) != 0 ? f[q] : b[q];
                if (cost < bestCost) {
                    bestCost = cost;
                    best = {fronts.positions[i], backs.positions[j], static_cast<uint8_t>(split)};
                }
            }
        }
    }
    // One colour: a space in the background colour, where the background
    // palette has it, so that no glyph's edge can show.
    const Rgb& shownFront = foreground.palette.colours[best.foreground];
    const Rgb& shownBack = background.palette.colours[best.background];
    if (best.split != 0 && shownFront == shownBack) best.split = 0;
    if (best.split == 15) {
        const auto& colours = background.palette.colours;
        const auto same = std::find(colours.begin(), colours.end(), shownFront);
        if (same != colours.end()) {
            best.background = static_cast<uint8_t>(same - colours.begin());
            best.split = 0;
        }
    }
    return best;
}

}  // namespace imglook
