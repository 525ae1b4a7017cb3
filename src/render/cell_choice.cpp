// The colours and split of a symbol cell, among the palette's colours
// nearest its quadrants and its mean.
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <optional>

#include "render/colour_match.h"

namespace imglook {
namespace {

uint8_t Channel(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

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

Candidates CandidatesFor(PaletteMatch& match, const std::array<Rgb, 4>& quadrants, const Rgb& mean,
                         LookCache* seen) {
    Candidates c;
    for (const Rgb& q : quadrants) c.Add(NearestPosition(match, q, true, seen));
    const uint8_t nearest = NearestPosition(match, mean, true, seen);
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
    c.Add(NearestPosition(match, beyond(1, 1), false, seen));  // three of the nearest, one of it
    c.Add(NearestPosition(match, beyond(2, 2), false, seen));  // two and two
    c.Add(NearestPosition(match, beyond(3, 3), false, seen));  // one of the nearest, three of it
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
    return {MatchPalette(foreground), background ? MatchPalette(*background) : PaletteMatch{},
            !background.has_value(),
            LookCache{std::vector<uint32_t>(size_t{1} << kLookBits),
                      std::vector<Perceived>(size_t{1} << kLookBits)},
            std::vector<ChosenCell>(size_t{1} << kChosenBits)};
}

namespace {

CellChoice Choose(const std::array<Rgb, 4>& quadrants, CellMatch& match, CellSplits splits,
                  bool quick) {
    LookCache* seen = quick ? &match.seen : nullptr;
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
        const uint8_t nearest = NearestPosition(background, average, true, seen);
        if (background.palette.colours[nearest] == average) return {0, nearest, 0};
    }
    std::array<Perceived, 4> looks;
    for (size_t q = 0; q < 4; ++q) looks[q] = Look(seen, quadrants[q]);
    const Perceived meanLook = Look(seen, average);

    const Candidates fronts = CandidatesFor(foreground, quadrants, average, seen);
    const Candidates backs =
        &foreground == &background ? fronts : CandidatesFor(background, quadrants, average, seen);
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
    const auto back = &foreground == &background ? front : distances(background, backs);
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
    auto backMeanOwn = meanCosts(background, backs);
    auto& backMean = &foreground == &background ? frontMean : backMeanOwn;

    // The first of the least cost in the order of back, front and split:
    // the least (cost, place in that order). A pair's quadrants, each in the
    // nearer of its two colours, cost no more than any of its splits (all
    // terms are at least 0, and a float sum does not fall as a term grows).
    // Quick tries first the pair whose quadrants cost least so, and passes over a
    // pair or split whose quadrants alone cost more than the best so far, or
    // as much and come later; Plain tries all, in order.
    struct Pair {
        float least;
        unsigned place;
    };
    // With one palette and glyphs for each split's complement, a pair turned
    // round costs, split for split complemented, as much as the pair (the
    // same terms, the same mixes), and comes later when its front colour is
    // the earlier: Quick passes over it.
    bool twins = quick && &foreground == &background;
    for (unsigned split = 0; split < 16; ++split) {
        twins = twins && (splits >> split & 1) == (splits >> (15 - split) & 1);
    }
    std::array<Pair, kMostCandidates * kMostCandidates> pairs;
    size_t count = 0;
    for (size_t j = 0; j < backs.count; ++j) {
        for (size_t i = 0; i < fronts.count; ++i) {
            if (twins && i < j) continue;
            float least = 0;
            for (size_t q = 0; q < 4; ++q) least += std::min(front[i][q], back[j][q]);
            pairs[count++] = {least, static_cast<unsigned>(16 * (j * fronts.count + i))};
        }
    }
    if (quick) {
        size_t first = 0;
        for (size_t n = 1; n < count; ++n) {
            if (pairs[n].least < pairs[first].least) first = n;
        }
        std::swap(pairs[0], pairs[first]);
    }
    CellChoice best;
    float bestCost = INFINITY;
    unsigned bestPlace = UINT_MAX;
    const auto beaten = [&](float cost, unsigned place) {
        return cost < bestCost || (cost == bestCost && place < bestPlace);
    };
    for (size_t n = 0; n < count; ++n) {
        const unsigned start = pairs[n].place;
        if (quick && pairs[n].least > bestCost) continue;
        const size_t j = start / 16 / fronts.count, i = start / 16 % fronts.count;
        const std::array<float, 4>& f = front[i];
        const std::array<float, 4>& b = back[j];
        // The quadrants' cost of every split, the sums of the first
        // quadrants shared (each sum in the order the full cost adds).
        std::array<float, 16> quadrantsCost;
        for (unsigned split = 0; split < 16; ++split) {
            quadrantsCost[split] = (split & 1) != 0 ? f[0] : b[0];
        }
        for (size_t q = 1; q < 4; ++q) {
            for (unsigned split = 0; split < 16; ++split) {
                quadrantsCost[split] += (split >> q & 1) != 0 ? f[q] : b[q];
            }
        }
        unsigned open = splits;
        if (quick) {
            open = 0;
            for (unsigned split = 0; split < 16; ++split) {
                open |= unsigned{quadrantsCost[split] <= bestCost} << split;
            }
            open &= splits;
        }
        std::array<float, 5> meanCost{};
        unsigned costed = 0;  // bit k: meanCost[k] is known
        for (; open != 0; open &= open - 1) {
            const auto split = static_cast<unsigned>(std::countr_zero(open));
            if (quick && !beaten(quadrantsCost[split], start + split)) continue;
            const unsigned k = kQuadrantsIn[split];
            if ((costed >> k & 1) == 0) {
                meanCost[k] =
                    k == 0 ? backMean(j)
                    : k == 4
                        ? frontMean(i)
                        : MeanCost(meanLook,
                                   Look(seen, Mix(foreground.palette.colours[fronts.positions[i]],
                                                  background.palette.colours[backs.positions[j]],
                                                  static_cast<int>(k))));
                costed |= 1U << k;
            }
            float cost = meanCost[k];
            for (size_t q = 0; q < 4; ++q) cost += (split >> q & 1) != 0 ? f[q] : b[q];
            if (beaten(cost, start + split)) {
                bestCost = cost;
                bestPlace = start + split;
                best = {fronts.positions[i], backs.positions[j], static_cast<uint8_t>(split)};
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

// The place of a cell among those chosen.
size_t ChosenPlace(const std::array<Rgb, 4>& quadrants, CellSplits splits) {
    uint64_t hash = splits;
    for (const Rgb& c : quadrants) {
        hash = hash * 0x100000001B3U ^ (uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue);
    }
    return static_cast<size_t>(hash * 0x9E3779B97F4A7C15U >> (64 - kChosenBits));
}

}  // namespace

// A cell met before is chosen as it was, where nothing met since could have
// changed that: a nearest colour once found stays, unless the palette had
// none of the colour's kind (then a colour met later may be found for it).
CellChoice ChooseCell(const std::array<Rgb, 4>& quadrants, CellMatch& match, CellSplits splits,
                      CellSearch search) {
    if (search == CellSearch::Plain) return Choose(quadrants, match, splits, false);
    ChosenCell& chosen = match.chosen[ChosenPlace(quadrants, splits)];
    if (chosen.splits == splits && chosen.quadrants == quadrants) return chosen.choice;
    const auto fallbacks = [&match] {
        return match.foreground.fallbacks + match.background.fallbacks;
    };
    const unsigned before = fallbacks();
    const CellChoice choice = Choose(quadrants, match, splits, true);
    if (fallbacks() == before) chosen = {quadrants, splits, choice};
    return choice;
}

}  // namespace imglook
