#include "render/nearest_colour.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace imglook {
namespace {

constexpr int kCellShift = 5;
constexpr int kCellLevels = 1 << kCellShift;
constexpr int kCellBits = 8 - kCellShift;
constexpr size_t kCells = size_t{1} << (3 * kCellBits);
constexpr uint32_t kUnlisted = 0xFFFFFFFF;

size_t CellOf(Rgb c) {
    return size_t{c.red} >> kCellShift << (2 * kCellBits) |
           size_t{c.green} >> kCellShift << kCellBits | size_t{c.blue} >> kCellShift;
}

// The square of how far level v lies outside the levels [low, high], and
// of how far the farthest of them lies from it.
int Outside(int v, int low, int high) {
    const int d = std::max({0, low - v, v - high});
    return d * d;
}

int Farthest(int v, int low, int high) {
    const int d = std::max(v - low, high - v);
    return d * d;
}

constexpr size_t kPlaces = size_t{1} << kCellBits;  // cells along a channel

// The palette's colours, and for each channel and place of a cell along it
// the squares of how far each colour lies outside the cell's levels and of
// how far the farthest of them lies, so that a cell's distances are sums.
struct Planes {
    size_t size = 0;
    std::array<std::vector<int>, 3> level;
    std::array<std::vector<int>, 3 * kPlaces> outside, farthest;
};

Planes PlanesOf(std::span<const Rgb> palette) {
    Planes p;
    p.size = palette.size();
    for (const Rgb c : palette) {
        p.level[0].push_back(c.red);
        p.level[1].push_back(c.green);
        p.level[2].push_back(c.blue);
    }
    for (size_t k = 0; k < 3; ++k) {
        for (size_t place = 0; place < kPlaces; ++place) {
            const int low = static_cast<int>(place) << kCellShift, high = low + kCellLevels - 1;
            for (const int v : p.level[k]) {
                p.outside[k * kPlaces + place].push_back(Outside(v, low, high));
                p.farthest[k * kPlaces + place].push_back(Farthest(v, low, high));
            }
        }
    }
    return p;
}

// One of a cell's candidates: how near it lies to the cell, its colour and
// its index in the palette.
struct Candidate {
    int near, red, green, blue, index;
};

// Scratch room for listing a cell.
struct Listing {
    std::vector<int> near, far;
    std::vector<uint64_t> order;
};

// The sums of a cell's three places' rows of a table.
void Sums(const std::array<std::vector<int>, 3 * kPlaces>& table, size_t cell,
          std::vector<int>& out) {
    const int* r = table[(cell >> (2 * kCellBits))].data();
    const int* g = table[kPlaces + (cell >> kCellBits & (kPlaces - 1))].data();
    const int* b = table[2 * kPlaces + (cell & (kPlaces - 1))].data();
    for (size_t i = 0; i < out.size(); ++i) out[i] = r[i] + g[i] + b[i];
}

// Appends to the candidates each colour that may be the nearest of some
// level of the cell (none nearer to the whole cell than the nearest of the
// colours' farthest distances from it is passed over), nearest first, the
// first of the palette first among equals.
void ListCell(size_t cell, const Planes& p, Listing& work, std::vector<Candidate>& out) {
    Sums(p.outside, cell, work.near);
    Sums(p.farthest, cell, work.far);
    const int bound = *std::min_element(work.far.begin(), work.far.end());
    // Each colour written, kept by counting it only when it is near enough.
    size_t kept = 0;
    for (size_t i = 0; i < p.size; ++i) {
        work.order[kept] = uint64_t(work.near[i]) << 32 | i;
        kept += work.near[i] <= bound;
    }
    std::sort(work.order.begin(), work.order.begin() + static_cast<std::ptrdiff_t>(kept));
    for (const uint64_t o : std::span(work.order).first(kept)) {
        const size_t i = o & 0xFFFFFFFF;
        out.push_back({static_cast<int>(o >> 32), p.level[0][i], p.level[1][i], p.level[2][i],
                       static_cast<int>(i)});
    }
}

// The nearest of a cell's candidates to c: those no nearer to the cell
// than the nearest found so far are passed over. A distance and an index
// are one key, so that the least key is the nearest, the first of equals.
int NearestOf(Rgb c, std::span<const Candidate> list) {
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const Candidate& k : list) {
        if (k.near > best >> 32) break;
        const int dr = k.red - c.red, dg = k.green - c.green, db = k.blue - c.blue;
        best = std::min(best, int64_t{dr * dr + dg * dg + db * db} << 32 | k.index);
    }
    return static_cast<int>(best & 0xFFFFFFFF);
}

}  // namespace

std::vector<int> NearestOfEach(std::span<const Rgb> palette, std::span<const Rgb> colours) {
    std::vector<int> nearest(colours.size(), 0);
    if (palette.empty()) return nearest;
    // Each cell's candidates, [first, last), listed when a colour first falls
    // in it.
    std::vector<uint32_t> first(kCells, kUnlisted), last(kCells, kUnlisted);
    const Planes planes = PlanesOf(palette);
    std::vector<Candidate> candidates;
    Listing work{std::vector<int>(palette.size()), std::vector<int>(palette.size()),
                 std::vector<uint64_t>(palette.size())};
    for (size_t i = 0; i < colours.size(); ++i) {
        const size_t cell = CellOf(colours[i]);
        if (first[cell] == kUnlisted) {
            first[cell] = static_cast<uint32_t>(candidates.size());
            ListCell(cell, planes, work, candidates);
            last[cell] = static_cast<uint32_t>(candidates.size());
        }
        nearest[i] = NearestOf(
            colours[i],
            std::span<const Candidate>(candidates).subspan(first[cell], last[cell] - first[cell]));
    }
    return nearest;
}

}  // namespace imglook
