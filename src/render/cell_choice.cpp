// The quick search for a symbol cell: the pairs tried from the one whose
// quadrants cost least, and the pairs and splits that cannot cost less than
// the best so far passed over. It finds the cell that trying every pair and
// split in order finds (the tests hold it to that).
#include "render/cell_choice.h"

#include <bit>
#include <cmath>
#include <utility>

#include "render/cell_scoring.h"

namespace imglook {
namespace {

// The cost of the mean shown in one candidate alone, as first needed: each
// candidate's worked out once for a cell.
struct LoneMeanCosts {
    std::array<float, kMostCandidates> known{};
    unsigned found = 0;  // bit i: known[i] is known
};

float LoneMeanCost(LoneMeanCosts& costs, const CellScores& s, size_t i, bool front) {
    if ((costs.found >> i & 1) == 0) {
        costs.known[i] = front ? LoneFrontMeanCost(s, i) : LoneBackMeanCost(s, i);
        costs.found |= 1U << i;
    }
    return costs.known[i];
}

// The lone means of a cell's fronts and backs; with one palette the backs'
// are the fronts'.
struct LoneMeans {
    LoneMeanCosts fronts, backs;
};

// A pair to try: what its quadrants cost at least, and its candidates.
struct Pair {
    float least;
    uint8_t front, back;
};

struct Pairs {
    std::array<Pair, kMostCandidates * kMostCandidates> pairs;
    size_t count = 0;
    bool turnedSkipped = false;  // TurnedPairsCostTheSame: a pair's front is never before its back
};

// With one palette and glyphs for each split's complement, a pair turned
// round costs, split for split complemented, as much as the pair (the same
// terms, the same mixes), and comes later when its front colour is the
// earlier: the search passes over it.
bool TurnedPairsCostTheSame(const CellScores& s, CellSplits splits) {
    if (!s.onePalette) return false;
    for (unsigned split = 0; split < 16; ++split) {
        if ((splits >> split & 1) != (splits >> (15 - split) & 1)) return false;
    }
    return true;
}

// The pairs in the order of back and front, the one whose quadrants cost
// least (the first such) moved to the front.
Pairs PairsToTry(const CellScores& s, CellSplits splits) {
    const bool skipTurned = TurnedPairsCostTheSame(s, splits);
    Pairs p;
    p.turnedSkipped = skipTurned;
    for (size_t j = 0; j < s.backs.count; ++j) {
        for (size_t i = 0; i < s.fronts.count; ++i) {
            if (skipTurned && i < j) continue;
            p.pairs[p.count++] = {PairLeast(s, i, j), static_cast<uint8_t>(i),
                                  static_cast<uint8_t>(j)};
        }
    }
    size_t first = 0;
    for (size_t n = 1; n < p.count; ++n) {
        if (p.pairs[n].least < p.pairs[first].least) first = n;
    }
    std::swap(p.pairs[0], p.pairs[first]);
    return p;
}

// The mean's cost for the pair with inFront quadrants in the front colour:
// the lone means' remembered for the cell, the mixes' perceived through the
// cache.
float PairMeanCost(const CellScores& s, const Pair& pair, unsigned inFront, LoneMeans& lone,
                   PerceivedCache* cache) {
    if (inFront == 0) {
        return s.onePalette ? LoneMeanCost(lone.fronts, s, pair.back, true)
                            : LoneMeanCost(lone.backs, s, pair.back, false);
    }
    if (inFront == 4) return LoneMeanCost(lone.fronts, s, pair.front, true);
    return MeanCostOf(s, pair.front, pair.back, inFront, cache);
}

// The splits with k of the four quadrants in the front colour, bit m for
// split m, for k from 0 to 4.
constexpr std::array<unsigned, 5> kSplitsWith = [] {
    std::array<unsigned, 5> with{};
    for (unsigned split = 0; split < 16; ++split) with[kQuadrantsIn[split]] |= 1U << split;
    return with;
}();

// The groups of a pair's splits to try: those with 1 to 3 quadrants in the
// front colour, and the colour alone. The back alone costs as much in every
// pair of that back, the front alone in every pair of that front: each is
// tried in the first pair that has it (the first front for a back, back 0
// for a front), where it comes first.
unsigned GroupsToTry(const Pair& pair, bool turnedSkipped) {
    const unsigned firstFront = turnedSkipped ? pair.back : 0;
    return 0b01110U | (pair.front == firstFront ? 1U : 0U) | (pair.back == 0 ? 1U << 4 : 0U);
}

// Tries the pair's splits by the number of quadrants in the front colour,
// which share the mean's cost: in each such group only the splits whose
// quadrants cost least, or round with the mean to the same whole cost, can
// come first, the first of them; and only where the least comes before the
// best so far.
void TryPair(const CellScores& s, const Pair& pair, const Pairs& p, CellSplits splits,
             LoneMeans& lone, PerceivedCache* cache, BestCell& best) {
    const std::array<double, 16> quadrants = SplitQuadrantCosts(s, pair.front, pair.back);
    const unsigned start = PairPlace(s, pair.front, pair.back);
    const unsigned groups = GroupsToTry(pair, p.turnedSkipped);
    for (unsigned k = 0; k < kSplitsWith.size(); ++k) {
        const unsigned group = kSplitsWith[k] & splits;
        if (group == 0 || (groups >> k & 1) == 0) continue;
        double least = INFINITY;
        unsigned first = 0;
        for (unsigned g = group; g != 0; g &= g - 1) {
            const auto split = static_cast<unsigned>(std::countr_zero(g));
            if (quadrants[split] < least) {
                least = quadrants[split];
                first = split;
            }
        }
        // Every split of the group costs its quadrants' cost at least, and
        // the first of the least comes first among those that cost it.
        if (!Beats(best, static_cast<float>(least), start + first)) continue;
        const float meanCost = PairMeanCost(s, pair, k, lone, cache);
        const float cost = WholeCost(meanCost, least);
        for (unsigned g = group; g != 0; g &= g - 1) {
            const auto split = static_cast<unsigned>(std::countr_zero(g));
            if (WholeCost(meanCost, quadrants[split]) == cost) {
                Offer(best, s, pair.front, pair.back, split, cost);
                break;
            }
        }
    }
}

CellChoice QuickSearch(const std::array<Rgb, 4>& quadrants, CellMatch& match, CellSplits splits) {
    PerceivedCache* cache = &match.perceived;
    const Rgb mean = CellMean(quadrants);
    if (const auto one = ExactOneColour(quadrants, mean, match.Background(), cache)) return *one;
    const CellScores s = ScoreCell(quadrants, mean, match, cache);
    const Pairs p = PairsToTry(s, splits);
    LoneMeans lone;
    BestCell best;
    for (size_t n = 0; n < p.count; ++n) {
        if (p.pairs[n].least > best.cost) continue;
        TryPair(s, p.pairs[n], p, splits, lone, cache, best);
    }
    return AsDrawn(best.choice, s);
}

// The place of a cell among those chosen.
size_t ChosenPlace(const std::array<Rgb, 4>& quadrants, CellSplits splits) {
    uint64_t hash = splits;
    for (const Rgb& c : quadrants) {
        hash = hash * 0x100000001B3U ^ (uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue);
    }
    return static_cast<size_t>(hash * 0x9E3779B97F4A7C15U >> (64 - kChosenBits));
}

unsigned Fallbacks(const CellMatch& match) {
    return match.foreground.fallbacks + match.background.fallbacks;
}

}  // namespace

CellMatch MatchCells(TerminalPalette foreground, std::optional<TerminalPalette> background) {
    const TerminalPalette back = background.value_or(foreground);
    const bool few = foreground.colours.size() <= kFewColours && back.colours.size() <= kFewColours;
    return {MatchPalette(foreground),
            background ? MatchPalette(*background) : PaletteMatch{},
            !background.has_value(),
            PerceivedCache{std::vector<PerceivedColour>(size_t{1} << kPerceivedBits)},
            std::vector<ChosenCell>(size_t{1} << kChosenBits),
            few ? MixedLooks(foreground, back) : std::vector<LookAndHue>{}};
}

// A cell met before is chosen as it was, where nothing met since could have
// changed that: a nearest colour once found stays, unless the palette had
// none of the colour's kind (then a colour met later may be found for it).
// A cell may be in any of the four places of its place's group (those that
// differ from it in the last two bits), tried from its own: up to four cells
// whose places clash are all kept; a new cell takes the first empty one, its
// own when all are taken.
CellChoice ChooseCell(const std::array<Rgb, 4>& quadrants, CellMatch& match, CellSplits splits) {
    const size_t place = ChosenPlace(quadrants, splits);
    ChosenCell* taken = &match.chosen[place];
    for (size_t other = 0; other < 4; ++other) {
        ChosenCell& chosen = match.chosen[place ^ other];
        // A place once taken stays taken: the cell is in none after an empty one.
        if (chosen.splits == 0) {
            taken = &chosen;
            break;
        }
        if (chosen.splits == splits && chosen.quadrants == quadrants) return chosen.choice;
    }
    const unsigned before = Fallbacks(match);
    const CellChoice choice = QuickSearch(quadrants, match, splits);
    if (Fallbacks(match) == before) *taken = {quadrants, splits, choice};
    return choice;
}

}  // namespace imglook
