#include "render/colour_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "render/nearest_colour.h"

namespace imglook {
namespace {

// Rounds of refinement after the cut: each moves every palette colour to the
// mean of the colours nearest it. Past two the palette barely moves: a third
// gains a photograph in 256 colours some 0.05 dB.
constexpr int kRefinements = 2;

using Channels = std::array<double, 3>;

Channels ChannelsOf(const ColourCount& c) {
    return {c.red, c.green, c.blue};
}

// A box of the cut: colours [begin, end) of the working list, their weighted
// spread (the sum of squared distances to their mean) and the channel along
// which they spread most.
struct Box {
    size_t begin = 0, end = 0;
    double spread = 0;
    int channel = 0;
    Channels mean{};
};

Box Measured(std::span<const ColourCount> colours, size_t begin, size_t end) {
    Box box{begin, end};
    Channels sum{}, squares{};
    double weight = 0;
    for (size_t i = begin; i < end; ++i) {
        const Channels c = ChannelsOf(colours[i]);
        const double w = colours[i].count;
        weight += w;
        for (size_t k = 0; k < 3; ++k) {
            sum[k] += w * c[k];
            squares[k] += w * c[k] * c[k];
        }
    }
    if (weight <= 0) return box;
    double widest = -1;
    for (size_t k = 0; k < 3; ++k) {
        box.mean[k] = sum[k] / weight;
        const double spread = std::max(0.0, squares[k] - sum[k] * box.mean[k]);
        box.spread += spread;
        if (spread > widest) {
            widest = spread;
            box.channel = static_cast<int>(k);
        }
    }
    return box;
}

// Colours in order along a channel, then the other two, so that equal
// values fall in one order whatever the selection.
struct Along {
    float ColourCount::*along, ColourCount::*second, ColourCount::*third;
    bool operator()(const ColourCount& a, const ColourCount& b) const {
        if (a.*along != b.*along) return a.*along < b.*along;
        if (a.*second != b.*second) return a.*second < b.*second;
        return a.*third < b.*third;
    }
};

Along AlongChannel(int channel) {
    constexpr float ColourCount::*kChannels[] = {&ColourCount::red, &ColourCount::green,
                                                 &ColourCount::blue};
    const auto k = static_cast<size_t>(channel);
    return {kChannels[k], kChannels[(k + 1) % 3], kChannels[(k + 2) % 3]};
}

// The place in [lo, hi) of the first colour in order at which the counts up
// to it reach half, below being the counts of those before lo, with the
// colours before it the lower ones: found by halving the range with
// selections, without sorting it.
size_t WeightedMedian(std::vector<ColourCount>& colours, size_t lo, size_t hi, double below,
                      double half, Along order) {
    const auto at = [&](size_t i) { return colours.begin() + static_cast<std::ptrdiff_t>(i); };
    const size_t end = hi;
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        std::nth_element(at(lo), at(mid), at(hi), order);
        double under = below;
        for (size_t i = lo; i < mid; ++i) under += colours[i].count;
        if (under + colours[mid].count < half) {
            below = under + colours[mid].count;
            lo = mid + 1;
        } else if (under < half) {
            return mid;
        } else {
            hi = mid;
        }
    }
    return std::min(lo, end - 1);
}

// The weighted median of the box along a channel, as WeightedMedian finds
// it, the colours first parted by their channel's whole level (the counts of
// each level show which holds the median), so that only the colours of that
// level are selected among.
size_t MedianAlong(std::vector<ColourCount>& colours, const Box& box) {
    const Along order = AlongChannel(box.channel);
    const auto step = [&](const ColourCount& c) {
        return std::clamp(static_cast<int>(c.*order.along), 0, 255);
    };
    std::array<double, 256> counts{};
    double total = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        counts[static_cast<size_t>(step(colours[i]))] += colours[i].count;
        total += colours[i].count;
    }
    const double half = total / 2;
    int median = 0;
    double below = 0;
    while (median < 255 && below + counts[static_cast<size_t>(median)] < half) {
        below += counts[static_cast<size_t>(median++)];
    }
    const auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.begin);
    const auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.end);
    const auto lower =
        std::partition(first, last, [&](const ColourCount& c) { return step(c) < median; });
    const auto upper =
        std::partition(lower, last, [&](const ColourCount& c) { return step(c) == median; });
    return WeightedMedian(colours, static_cast<size_t>(lower - colours.begin()),
                          static_cast<size_t>(upper - colours.begin()), below, half, order);
}

// Splits the box after the weighted median of its widest channel; false
// when it holds one colour.
bool Split(std::vector<ColourCount>& colours, const Box& box, Box& low, Box& high) {
    if (box.end - box.begin < 2 || box.spread <= 0) return false;
    const size_t median = MedianAlong(colours, box);
    // Both halves keep at least one colour.
    const size_t at = std::clamp(median + 1, box.begin + 1, box.end - 1);
    low = Measured(colours, box.begin, at);
    high = Measured(colours, at, box.end);
    return true;
}

// Median cut: the box of the largest spread is halved until there are size
// boxes or none can be.
std::vector<Channels> Cut(std::vector<ColourCount>& colours, int size) {
    std::vector<Box> boxes{Measured(colours, 0, colours.size())};
    while (boxes.size() < static_cast<size_t>(size)) {
        const auto widest =
            std::max_element(boxes.begin(), boxes.end(),
                             [](const Box& a, const Box& b) { return a.spread < b.spread; });
        Box low, high;
        if (!Split(colours, *widest, low, high)) break;
        *widest = low;
        boxes.push_back(high);
    }
    std::vector<Channels> means;
    for (const Box& box : boxes) means.push_back(box.mean);
    return means;
}

uint8_t Level(double value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

std::vector<Rgb> Rounded(const std::vector<Channels>& means) {
    std::vector<Rgb> palette;
    for (const Channels& m : means) palette.push_back({Level(m[0]), Level(m[1]), Level(m[2])});
    return palette;
}

// One round of Lloyd's refinement: every mean moves to the mean of the
// colours nearest it (nearest to its level rounded, as the palette keeps
// it); one that no colour is nearest stays.
void Refine(std::span<const ColourCount> colours, std::span<const Rgb> levels,
            std::vector<Channels>& means) {
    const std::vector<int> nearest = NearestOfEach(Rounded(means), levels);
    std::vector<Channels> sums(means.size());
    std::vector<double> weights(means.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        const Channels c = ChannelsOf(colours[i]);
        const auto to = static_cast<size_t>(nearest[i]);
        for (size_t k = 0; k < 3; ++k) sums[to][k] += colours[i].count * c[k];
        weights[to] += colours[i].count;
    }
    for (size_t i = 0; i < means.size(); ++i) {
        if (weights[i] <= 0) continue;
        for (size_t k = 0; k < 3; ++k) means[i][k] = sums[i][k] / weights[i];
    }
}

}  // namespace

std::vector<Rgb> PaletteFor(std::span<const ColourCount> colours, int size) {
    std::vector<ColourCount> working;
    for (const ColourCount& c : colours) {
        if (c.count > 0) working.push_back(c);
    }
    if (working.empty() || size < 1) return {};
    std::vector<Channels> means = Cut(working, size);
    std::vector<Rgb> levels;
    for (const ColourCount& c : working)
        levels.push_back({Level(c.red), Level(c.green), Level(c.blue)});
    for (int round = 0; round < kRefinements; ++round) Refine(working, levels, means);
    return Rounded(means);
}

int NearestInPalette(std::span<const Rgb> palette, int red, int green, int blue) {
    int best = 0, bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].red - red, dg = palette[i].green - green,
                  db = palette[i].blue - blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace imglook
