// What a symbol cell's choice weighs: the palettes' colours worth trying for
// the cell, each one's distance from each quadrant, and the cost of a pair of
// them in a split. The cell is the pair and split of the least cost, the
// first of those in the order of back colour, front colour and split.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/cell_choice.h"
#include "render/colour_match.h"
#include "util/rgb.h"

namespace imglook {

inline constexpr size_t kMostCandidates = 11;
// A palette of at most this many colours (16, or a console's 8 backgrounds)
// has few between its strong colours and its greys.
inline constexpr size_t kFewColours = 16;

// How many quadrants each split has in the foreground colour.
inline constexpr std::array<uint8_t, 16> kQuadrantsIn{0, 1, 1, 2, 1, 2, 2, 3,
                                                      1, 2, 2, 3, 2, 3, 3, 4};

// The palette's colours worth trying for a cell: the nearest to each quadrant
// and to the mean, and those on the far side of the mean from the nearest to
// it, which mixed with that one in 1, 2 or 3 quadrants give the mean; in a
// palette of few colours also the strongest of the mean's hue and those that
// mixed with it give the mean. Each once, in the order found.
struct Candidates {
    std::array<uint8_t, kMostCandidates> positions{};
    size_t count = 0;
    std::array<uint64_t, 4> added{};  // bit p % 64 of word p / 64: p is among them

    void Add(uint8_t position) {
        uint64_t& word = added[position >> 6];
        const uint64_t bit = uint64_t{1} << (position & 63);
        if ((word & bit) != 0) return;
        word |= bit;
        positions[count++] = position;
    }
};

// The mean of the four quadrants.
Rgb CellMean(const std::array<Rgb, 4>& quadrants);

// A cell of one colour that the background palette has as it is: a space in
// that colour. Nothing for any other cell.
std::optional<CellChoice> ExactOneColour(const std::array<Rgb, 4>& quadrants, const Rgb& mean,
                                         PaletteMatch& background, PerceivedCache* cache);

// A cell's candidates in both palettes and their distances from its
// quadrants. front[i][q]: the distance of the front candidate i from quadrant
// q; back[j][q] the same for the back candidate j. With one palette the backs
// are the fronts.
struct CellScores {
    const PaletteMatch* foreground = nullptr;
    const PaletteMatch* background = nullptr;
    bool onePalette = true;
    Perceived meanLook;
    float meanWeight = kMeanWeight;  // MeanCost's: kFewColoursMeanWeight for few colours
    SeenHue meanHue;                 // the mean's, as HueWanted gives it; none but for few colours
    const std::vector<LookAndHue>* mixes = nullptr;  // the match's, when it has them and is cached
    Candidates fronts, backs;
    std::array<std::array<float, 4>, kMostCandidates> front{}, back{};
};

// Each mix of a front and a back colour in a cell as perceived, and its hue:
// with k of 4 quadrants in the front colour f and the rest in the back colour
// b, at MixPlace(f, b, k, the back palette's size).
std::vector<LookAndHue> MixedLooks(TerminalPalette front, TerminalPalette back);

inline size_t MixPlace(size_t front, size_t back, unsigned inFront, size_t backs) {
    return (front * backs + back) * 3 + inFront - 1;
}

// cache: the colours perceived, or null to perceive each anew.
CellScores ScoreCell(const std::array<Rgb, 4>& quadrants, const Rgb& mean, CellMatch& match,
                     PerceivedCache* cache);

// The place of a pair's first split in the order of back, front and split;
// split s of the pair is at that place plus s.
inline unsigned PairPlace(const CellScores& s, size_t front, size_t back) {
    return static_cast<unsigned>(16 * (back * s.fronts.count + front));
}

// The quadrants' costs are summed in doubles, where a sum of four floats is
// exact but for terms far apart: the same terms in another order (the same
// colours in quadrants alike) cost the same. A whole cost is that sum and the
// mean's, rounded to a float once, so that it never falls as a term grows.

// What the pair's quadrants cost at least: each quadrant in the nearer of the
// two colours, summed as SplitCost sums them. No split of the pair costs
// less.
inline float PairLeast(const CellScores& s, size_t front, size_t back) {
    const auto nearer = [&](size_t q) {
        return double{std::min(s.front[front][q], s.back[back][q])};
    };
    return static_cast<float>((nearer(0) + nearer(1)) + (nearer(2) + nearer(3)));
}

// The quadrants' cost of every split of the pair, summed as SplitCost sums
// them: the upper two quadrants' and the lower two's, each pair of sums
// shared by four splits.
inline std::array<double, 16> SplitQuadrantCosts(const CellScores& s, size_t front, size_t back) {
    const std::array<float, 4>& f = s.front[front];
    const std::array<float, 4>& b = s.back[back];
    const std::array<double, 4> upper{double{b[0]} + b[1], double{f[0]} + b[1], double{b[0]} + f[1],
                                      double{f[0]} + f[1]};
    const std::array<double, 4> lower{double{b[2]} + b[3], double{f[2]} + b[3], double{b[2]} + f[3],
                                      double{f[2]} + f[3]};
    std::array<double, 16> costs;
    for (unsigned split = 0; split < 16; ++split) {
        costs[split] = upper[split & 3] + lower[split >> 2];
    }
    return costs;
}

// The whole cost of a split whose quadrants cost `quadrants`.
inline float WholeCost(float meanCost, double quadrants) {
    return static_cast<float>(meanCost + quadrants);
}

// The cost of the cell's mean shown as a colour perceived as look, of hue
// hue: its distance and its hue's turn.
inline float ShownMeanCost(const CellScores& s, const Perceived& look, const SeenHue& hue) {
    return MeanCost(s.meanLook, look, s.meanWeight) + HueTurnCost(s.meanHue, hue);
}

// The cost of the cell's mean shown in one candidate alone (the front's, or
// the back's): MeanCostOf with all quadrants in it.
inline float LoneFrontMeanCost(const CellScores& s, size_t front) {
    const uint8_t p = s.fronts.positions[front];
    return ShownMeanCost(s, s.foreground->looks[p], s.foreground->hues[p]);
}
inline float LoneBackMeanCost(const CellScores& s, size_t back) {
    const uint8_t p = s.backs.positions[back];
    return ShownMeanCost(s, s.background->looks[p], s.background->hues[p]);
}

// The mix of the pair with `inFront` quadrants (1 to 3) in the front colour
// as perceived, perceived anew or through cache.
Perceived PerceivedMix(const CellScores& s, size_t front, size_t back, unsigned inFront,
                       PerceivedCache* cache);

// What the hue of that mix costs, its hue seen anew.
float MixHueCost(const CellScores& s, size_t front, size_t back, unsigned inFront);

// The cost of the cell's mean shown by the pair with `inFront` quadrants (0
// to 4) in the front colour; cache as for ScoreCell.
inline float MeanCostOf(const CellScores& s, size_t front, size_t back, unsigned inFront,
                        PerceivedCache* cache) {
    if (inFront == 0) return LoneBackMeanCost(s, back);
    if (inFront == 4) return LoneFrontMeanCost(s, front);
    if (s.mixes == nullptr) {
        return MeanCost(s.meanLook, PerceivedMix(s, front, back, inFront, cache), s.meanWeight) +
               MixHueCost(s, front, back, inFront);
    }
    const size_t place = MixPlace(s.fronts.positions[front], s.backs.positions[back], inFront,
                                  s.background->palette.colours.size());
    const LookAndHue& mix = (*s.mixes)[place];
    return ShownMeanCost(s, mix.look, mix.hue);
}

// The whole cost of the pair in the split: the mean's cost and each
// quadrant's in its colour, the upper two's and the lower two's summed first.
inline float SplitCost(float meanCost, const CellScores& s, size_t front, size_t back,
                       unsigned split) {
    const std::array<float, 4>& f = s.front[front];
    const std::array<float, 4>& b = s.back[back];
    const auto in = [&](size_t q) { return double{(split >> q & 1) != 0 ? f[q] : b[q]}; };
    return WholeCost(meanCost, (in(0) + in(1)) + (in(2) + in(3)));
}

// The choice of the least cost so far, and its cost and place.
struct BestCell {
    CellChoice choice;
    float cost = INFINITY;
    unsigned place = UINT_MAX;
};

// Whether a cost at a place comes before the best so far: less, or as much
// and earlier.
inline bool Beats(const BestCell& best, float cost, unsigned place) {
    return cost < best.cost || (cost == best.cost && place < best.place);
}

// Takes the pair in the split as the best when it beats it.
inline void Offer(BestCell& best, const CellScores& s, size_t front, size_t back, unsigned split,
                  float cost) {
    const unsigned place = PairPlace(s, front, back) + split;
    if (!Beats(best, cost, place)) return;
    best.cost = cost;
    best.place = place;
    best.choice = {s.fronts.positions[front], s.backs.positions[back], static_cast<uint8_t>(split)};
}

// The choice as the cell is drawn: one colour as a space in the background
// colour, where the background palette has it, so that no glyph's edge can
// show.
CellChoice AsDrawn(CellChoice choice, const CellScores& s);

}  // namespace imglook
