#include "render/sixel_shown_colours.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace imglook {
namespace {

using Shown = std::array<bool, 256>;

uint64_t Load8(const uint8_t* bytes) {
    uint64_t v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// Marks the colours of n indexes as shown, eight at a time.
void MarkShown(const uint8_t* indexes, size_t n, Shown& shown) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t v = Load8(indexes + i);
        for (int b = 0; b < 64; b += 8) shown[v >> b & 0xFF] = true;
    }
    for (; i < n; ++i) shown[indexes[i]] = true;
}

}  // namespace

// Found by or-ing the indexes, a loop the compiler makes one of many bytes
// at a time.
int MostColours(std::span<const uint8_t> indexes) {
    uint8_t all = 0;
    for (const uint8_t index : indexes) all = static_cast<uint8_t>(all | index);
    return 1 << std::bit_width(all);
}

Shown ShownColours(const SixelSource& source, std::span<const int> columns, int height, int most) {
    Shown shown{};
    const auto all = [&] { return std::count(shown.begin(), shown.end(), true) == most; };
    const auto width = static_cast<size_t>(source.width);
    const bool everyColumn = columns.size() == width;
    if (everyColumn && height >= source.height) {
        // Every pixel is shown: the rows as one, a stretch at a time.
        constexpr size_t kStretch = 1 << 13;
        const size_t pixels = width * static_cast<size_t>(source.height);
        for (size_t at = 0; at < pixels && !all(); at += kStretch) {
            MarkShown(source.indexes.data() + at, std::min(kStretch, pixels - at), shown);
        }
        return shown;
    }
    int last = -1;
    for (int y = 0; y < height && !all(); ++y) {
        const int sy = NearestSource(y, source.height, height);
        if (sy == last) continue;
        last = sy;
        const uint8_t* line = source.indexes.data() + static_cast<size_t>(sy) * width;
        if (everyColumn) {
            MarkShown(line, width, shown);
        } else {
            for (const int column : columns) shown[line[column]] = true;
        }
    }
    return shown;
}

}  // namespace imglook
