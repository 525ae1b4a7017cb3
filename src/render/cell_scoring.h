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

#include "render/cell_choice.h"
#include "render/colour_match.h"
#include "util/rgb.h"

namespace imglook {

inline constexpr size_t kMostCandidates = 8;

// How many quadrants each split has in the foreground colour.
inline constexpr std::array<uint8_t, 16> kQuadrantsIn{0, 1, 1, 2, 1, 2, 2, 3,
                                                      1, 2, 2, 3, 2, 3, 3, 4};

// The palette's colours worth trying for a cell: the nearest to each quadrant
// and to the mean, and those on the far side of the mean from the nearest to
// it, which mixed with that one in 1, 2 or 3 quadrants give the mean. Each
// once, in the order found.
struct Candidates {
    std::array<uint8_t, kMostCandidates> positions{};
    size_t count = 0;

    void Add(uint8_t position) {
        const auto end = positions.begin() + static_cast<long>(count);
        if (std::find(positions.begin(), end, position) == end) positions[count++] = position;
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
    Candidates fronts, backs;
    std::array<std::array<float, 4>, kMostCandidates> front{}, back{};
};

// cache: the colours perceived, or null to perceive each anew.
CellScores ScoreCell(const std::array<Rgb, 4>& quadrants, const Rgb& mean, CellMatch& match,
                     PerceivedCache* cache);

// The place of a pair's first split in the order of back, front and split;
// split s of the pair is at that place plus s.
inline unsigned PairPlace(const CellScores& s, size_t front, size_t back) {
    return static_cast<unsigned>(16 * (back * s.fronts.count + front));
}

// What the pair's quadrants cost at least: each quadrant in the nearer of the
// two colours. No split of the pair costs less (every term is at least 0, and
// a float sum does not fall as a term grows).
inline float PairLeast(const CellScores& s, size_t front, size_t back) {
    float least = 0;
    for (size_t q = 0; q < 4; ++q) least += std::min(s.front[front][q], s.back[back][q]);
    return least;
}

// The quadrants' cost of every split of the pair, summed as SplitCost sums
// them after the mean.
inline std::array<float, 16> SplitQuadrantCosts(const CellScores& s, size_t front, size_t back) {
    const std::array<float, 4>& f = s.front[front];
    const std::array<float, 4>& b = s.back[back];
    // The sums of the first quadrants shared, each in the order the whole
    // cost adds them.
    std::array<float, 16> costs;
    for (unsigned split = 0; split < 16; ++split) costs[split] = (split & 1) != 0 ? f[0] : b[0];
    for (size_t q = 1; q < 4; ++q) {
        for (unsigned split = 0; split < 16; ++split) {
            costs[split] += (split >> q & 1) != 0 ? f[q] : b[q];
        }
    }
    return costs;
}

// The cost of the cell's mean shown by the pair with `inFront` quadrants (0
// to 4) in the front colour; cache as for ScoreCell.
float MeanCostOf(const CellScores& s, size_t front, size_t back, unsigned inFront,
                 PerceivedCache* cache);

// The cost of the cell's mean shown in one candidate alone (the front's, or
// the back's): MeanCostOf with all quadrants in it.
inline float LoneFrontMeanCost(const CellScores& s, size_t front) {
    return MeanCost(s.meanLook, s.foreground->looks[s.fronts.positions[front]]);
}
inline float LoneBackMeanCost(const CellScores& s, size_t back) {
    return MeanCost(s.meanLook, s.background->looks[s.backs.positions[back]]);
}

// The whole cost of the pair in the split: the mean's cost, then each
// quadrant's in its colour.
inline float SplitCost(float meanCost, const CellScores& s, size_t front, size_t back,
                       unsigned split) {
    const std::array<float, 4>& f = s.front[front];
    const std::array<float, 4>& b = s.back[back];
    float cost = meanCost;
    for (size_t q = 0; q < 4; ++q) cost += (split >> q & 1) != 0 ? f[q] : b[q];
    return cost;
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
