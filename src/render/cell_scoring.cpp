#include "render/cell_scoring.h"

#include <algorithm>

namespace imglook {
namespace {

uint8_t Channel(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

Candidates CandidatesFor(PaletteMatch& match, const std::array<Rgb, 4>& quadrants, const Rgb& mean,
                         PerceivedCache* cache) {
    Candidates c;
    for (const Rgb& q : quadrants) c.Add(NearestPosition(match, q, true, cache));
    const uint8_t nearest = NearestPosition(match, mean, true, cache);
    c.Add(nearest);
    const Rgb& p = match.palette.colours[nearest];
    // The colour that, in `times` quadrants of four beside the nearest in the
    // rest, gives the mean (over: the rounding's divisor, `times` again).
    const auto beyond = [&](int times, int over) {
        const auto channel = [&](uint8_t m, uint8_t n) {
            return Channel((4 * m - (4 - times) * n + over / 2) / over);
        };
        return Rgb{channel(mean.red, p.red), channel(mean.green, p.green),
                   channel(mean.blue, p.blue)};
    };
    // A grey may mix with a colour to show a duller one.
    c.Add(NearestPosition(match, beyond(1, 1), false, cache));  // three of the nearest, one of it
    c.Add(NearestPosition(match, beyond(2, 2), false, cache));  // two and two
    c.Add(NearestPosition(match, beyond(3, 3), false, cache));  // one of the nearest, three of it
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
    std::array<Perceived, 4> looks;
    for (size_t q = 0; q < 4; ++q) looks[q] = PerceiveCached(cache, quadrants[q]);
    s.meanLook = PerceiveCached(cache, mean);
    s.fronts = CandidatesFor(match.foreground, quadrants, mean, cache);
    s.backs = s.onePalette ? s.fronts : CandidatesFor(match.Background(), quadrants, mean, cache);
    s.front = Distances(*s.foreground, s.fronts, looks);
    s.back = s.onePalette ? s.front : Distances(*s.background, s.backs, looks);
    return s;
}

float MeanCostOf(const CellScores& s, size_t front, size_t back, unsigned inFront,
                 PerceivedCache* cache) {
    if (inFront == 0) return LoneBackMeanCost(s, back);
    if (inFront == 4) return LoneFrontMeanCost(s, front);
    const Rgb mixed =
        Mix(s.foreground->palette.colours[s.fronts.positions[front]],
            s.background->palette.colours[s.backs.positions[back]], static_cast<int>(inFront));
    return MeanCost(s.meanLook, PerceiveCached(cache, mixed));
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
