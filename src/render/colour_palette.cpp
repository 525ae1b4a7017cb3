#include "render/colour_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace imglook {
namespace {

// Rounds of refinement after the cut: each moves every palette colour to the
// mean of the colours nearest it. Past a few the palette barely moves.
constexpr int kRefinements = 3;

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

// Splits the box at the weighted median of its widest channel; false when
// it holds one colour.
bool Split(std::vector<ColourCount>& colours, const Box& box, Box& low, Box& high) {
    if (box.end - box.begin < 2 || box.spread <= 0) return false;
    const auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.begin);
    const auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.end);
    // Along the channel, then the other two, so that equal values fall in
    // one order whatever the sort.
    constexpr float ColourCount::*kChannels[] = {&ColourCount::red, &ColourCount::green,
                                                 &ColourCount::blue};
    const auto k = static_cast<size_t>(box.channel);
    const auto along = kChannels[k], second = kChannels[(k + 1) % 3],
               third = kChannels[(k + 2) % 3];
    std::sort(first, last, [=](const ColourCount& a, const ColourCount& b) {
        if (a.*along != b.*along) return a.*along < b.*along;
        if (a.*second != b.*second) return a.*second < b.*second;
        return a.*third < b.*third;
    });
    double total = 0;
    for (auto i = first; i != last; ++i) total += i->count;
    double below = 0;
    size_t at = box.begin;
    while (at + 1 < box.end && below + colours[at].count < total / 2) below += colours[at++].count;
    // Both halves keep at least one colour.
    at = std::clamp(at + 1, box.begin + 1, box.end - 1);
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
void Refine(std::span<const ColourCount> colours, std::vector<Channels>& means) {
    const PaletteSearch search = SearchOf(Rounded(means));
    std::vector<Channels> sums(means.size());
    std::vector<double> weights(means.size());
    for (const ColourCount& colour : colours) {
        const Channels c = ChannelsOf(colour);
        const auto nearest = static_cast<size_t>(
            Nearest(search, static_cast<int>(std::lround(c[0])),
                    static_cast<int>(std::lround(c[1])), static_cast<int>(std::lround(c[2]))));
        for (size_t k = 0; k < 3; ++k) sums[nearest][k] += colour.count * c[k];
        weights[nearest] += colour.count;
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
    for (int round = 0; round < kRefinements; ++round) Refine(working, means);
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

PaletteSearch SearchOf(std::span<const Rgb> palette) {
    std::vector<int> order(palette.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    const auto sum = [&](int i) {
        const Rgb c = palette[static_cast<size_t>(i)];
        return c.red + c.green + c.blue;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sum(a) < sum(b); });
    PaletteSearch search;
    for (const int i : order) {
        const Rgb c = palette[static_cast<size_t>(i)];
        search.sum.push_back(sum(i));
        search.rgb.push_back({c.red, c.green, c.blue});
        search.index.push_back(i);
    }
    return search;
}

int Nearest(const PaletteSearch& search, int red, int green, int blue) {
    const int n = static_cast<int>(search.sum.size());
    if (n == 0) return 0;
    const int own = red + green + blue;
    const int start = static_cast<int>(std::lower_bound(search.sum.begin(), search.sum.end(), own) -
                                       search.sum.begin());
    int best = -1, bestDistance = std::numeric_limits<int>::max();
    // (a sum's difference)^2 is at most 3 times the squared distance.
    const auto consider = [&](int i) {
        const auto& c = search.rgb[static_cast<size_t>(i)];
        const int dr = c[0] - red, dg = c[1] - green, db = c[2] - blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance ||
            (d == bestDistance &&
             search.index[static_cast<size_t>(i)] < search.index[static_cast<size_t>(best)])) {
            bestDistance = d;
            best = i;
        }
    };
    const auto beyond = [&](int i) {
        const int64_t apart = search.sum[static_cast<size_t>(i)] - own;
        return apart * apart > 3 * static_cast<int64_t>(bestDistance);
    };
    for (int up = start, down = start - 1; up < n || down >= 0;) {
        if (up < n) {
            if (beyond(up)) {
                up = n;
            } else {
                consider(up++);
            }
        }
        if (down >= 0) {
            if (beyond(down)) {
                down = -1;
            } else {
                consider(down--);
            }
        }
    }
    return search.index[static_cast<size_t>(best)];
}

}  // namespace imglook
