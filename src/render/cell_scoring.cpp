#include "render/cell_scoring.h"

#include <algorithm>

namespace imglook {
namespace {

uint8_t Channel(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The colour that, in kTimes quadrants of four beside p in the rest, gives
// the mean.
template <int kTimes>
Rgb Beyond(const Rgb& mean, const Rgb& p) {
    const auto channel = [&](uint8_t m, uint8_t n) {
        return Channel((4 * m - (4 - kTimes) * n + kTimes / 2) / kTimes);
    };
    return {channel(mean.red, p.red), channel(mean.green, p.green), channel(mean.blue, p.blue)};
}

// The mean's difference from its grey (the channels' mean) eight times over:
// about its hue in the strongest colour that the screen shows of it.
Rgb Strongest(const Rgb& mean) {
    const int grey = (mean.red + mean.green + mean.blue + 1) / 3;
    const auto channel = [grey](uint8_t v) { return Channel(grey + 8 * (v - grey)); };
    return {channel(mean.red), channel(mean.green), channel(mean.blue)};
}

Candidates CandidatesFor(PaletteMatch& match, const std::array<Rgb, 4>& quadrants, const Rgb& mean,
                         const Perceived& meanLook, PerceivedCache* cache) {
    Candidates c;
    for (const Rgb& q : quadrants) c.Add(NearestPosition(match, q, true, cache));
    const uint8_t nearest = NearestPosition(match, mean, true, cache);
    c.Add(nearest);
    const Rgb& p = match.palette.colours[nearest];
    // A grey may mix with a colour to show a duller one: the colours that
    // give the mean in one quadrant beside three of the nearest, in two, and
    // in three beside one.
    c.Add(NearestPosition(match, Beyond<1>(mean, p), false, cache));
    c.Add(NearestPosition(match, Beyond<2>(mean, p), false, cache));
    c.Add(NearestPosition(match, Beyond<3>(mean, p), false, cache));
    if (match.palette.colours.size() > kFewColours || meanLook.chroma < kGreyChroma) return c;
    // Among few colours the nearest to a mean of some hue is often of another
    // (a red for a tan, a green for an olive), and so is all that mixes with
    // it: the strongest colour of the mean's hue too, and the colours that
    // give the mean in two quadrants beside two of it, and in three beside
    // one. (Where it is the nearest, those are there.)
    const uint8_t strongest = NearestPosition(match, Strongest(mean), true, cache);
    if (strongest == nearest) return c;
    c.Add(strongest);
    const Rgb& s = match.palette.colours[strongest];
    c.Add(RoughNearestPosition(match, Beyond<2>(mean, s)));
    c.Add(RoughNearestPosition(match, Beyond<3>(mean, s)));
    return c;
}

// Each candidate's distance from each quadrant.
std::array<std::array<float, 4>, kMostCandidates> Distances(const PaletteMatch& match,
                                                            const Candidates& c,
                                                            const std::array<Perceived, 4>& looks) {
    std::array<std::array<float, 4>, kMostCandidates> d{};
    for (size_t i = 0; i < c.count; ++i) {
        for (size_t q = 0; q < 4; ++q) {
            d[i][q] = PerceivedDistance2(looks[q], match.looks[c.positions[i]]);
        }
    }
    return d;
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

Rgb CellMean(const std::array<Rgb, 4>& quadrants) {
    const auto mean = [&](uint8_t Rgb::*channel) {
        int sum = 0;
        for (const Rgb& q : quadrants) sum += q.*channel;
        return static_cast<uint8_t>((sum + 2) / 4);
    };
    return {mean(&Rgb::red), mean(&Rgb::green), mean(&Rgb::blue)};
}

std::optional<CellChoice> ExactOneColour(const std::array<Rgb, 4>& quadrants, const Rgb& mean,
                                         PaletteMatch& background, PerceivedCache* cache) {
    const bool uniform = quadrants[0] == quadrants[1] && quadrants[0] == quadrants[2] &&
                         quadrants[0] == quadrants[3];
    if (!uniform) return std::nullopt;
    const uint8_t nearest = NearestPosition(background, mean, true, cache);
    if (background.palette.colours[nearest] != mean) return std::nullopt;
    return CellChoice{0, nearest, 0};
}

CellScores ScoreCell(const std::array<Rgb, 4>& quadrants, const Rgb& mean, CellMatch& match,
                     PerceivedCache* cache) {
    CellScores s;
    s.foreground = &match.foreground;
    s.background = &match.Background();
    s.onePalette = match.samePalette;
    if (cache != nullptr && !match.mixes.empty()) s.mixes = &match.mixes;
    std::array<Perceived, 4> looks;
    for (size_t q = 0; q < 4; ++q) looks[q] = PerceiveCached(cache, quadrants[q]);
    s.meanLook = PerceiveCached(cache, mean);
    const bool few = match.foreground.palette.colours.size() <= kFewColours &&
                     s.background->palette.colours.size() <= kFewColours;
    if (few) s.meanWeight = kFewColoursMeanWeight;
    // A colour clear in CIELAB is far from a grey in OKLab (of chroma 0.0248
    // at least): a grey's hue counts for nothing without being seen.
    if (few && s.meanLook.chroma >= kGreyChroma) s.meanHue = HueWanted(SeeHue(mean));
    s.fronts = CandidatesFor(match.foreground, quadrants, mean, s.meanLook, cache);
    s.backs = s.onePalette ? s.fronts
                           : CandidatesFor(match.Background(), quadrants, mean, s.meanLook, cache);
    s.front = Distances(*s.foreground, s.fronts, looks);
    s.back = s.onePalette ? s.front : Distances(*s.background, s.backs, looks);
    return s;
}

std::vector<LookAndHue> MixedLooks(TerminalPalette front, TerminalPalette back) {
    std::vector<LookAndHue> looks(front.colours.size() * back.colours.size() * 3);
    for (size_t f = 0; f < front.colours.size(); ++f) {
        for (size_t b = 0; b < back.colours.size(); ++b) {
            for (unsigned k = 1; k < 4; ++k) {
                const Rgb mixed = Mix(front.colours[f], back.colours[b], static_cast<int>(k));
                looks[MixPlace(f, b, k, back.colours.size())] = {Perceive(mixed), SeeHue(mixed)};
            }
        }
    }
    return looks;
}

float MixHueCost(const CellScores& s, size_t front, size_t back, unsigned inFront) {
    if (s.meanHue.chroma == 0) return 0;
    const Rgb mixed =
        Mix(s.foreground->palette.colours[s.fronts.positions[front]],
            s.background->palette.colours[s.backs.positions[back]], static_cast<int>(inFront));
    return HueTurnCost(s.meanHue, SeeHue(mixed));
}

Perceived PerceivedMix(const CellScores& s, size_t front, size_t back, unsigned inFront,
                       PerceivedCache* cache) {
    const Rgb mixed =
        Mix(s.foreground->palette.colours[s.fronts.positions[front]],
            s.background->palette.colours[s.backs.positions[back]], static_cast<int>(inFront));
    return PerceiveCached(cache, mixed);
}

CellChoice AsDrawn(CellChoice choice, const CellScores& s) {
    const Rgb& shownFront = s.foreground->palette.colours[choice.foreground];
    const Rgb& shownBack = s.background->palette.colours[choice.background];
    if (choice.split != 0 && shownFront == shownBack) choice.split = 0;
    if (choice.split == 15) {
        const auto& colours = s.background->palette.colours;
        const auto same = std::find(colours.begin(), colours.end(), shownFront);
        if (same != colours.end()) {
            choice.background = static_cast<uint8_t>(same - colours.begin());
            choice.split = 0;
        }
    }
    return choice;
}

}  // namespace imglook
