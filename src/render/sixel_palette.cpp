/*
 * Reduces a picture to the colours that the terminal's registers can hold. An entry call first
 * brings the register count into 1 to 256, then takes one of two paths, for palette indexes or for
 * RGB pixels. Both try to keep the exact colours first, and only when there are too many do they
 * count colours with weights, have a palette made from these and map each pixel to its nearest
 * entry. The result is a palette with one byte a pixel, or with no indexes where the picture's own
 * still fit. A caller may keep that result between drawings.
 */
#include "render/sixel_palette.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <span>

#include "render/colour_palette.h"
#include "render/nearest_colour.h"

namespace imglook {
namespace {

constexpr int kIndexes = 256;

int RegistersAllowed(int registers) {
    // Zero or less gives 256, 16 stays 16, 1000 becomes 256. The code below relies on this range:
    // colour numbers are stored in bytes, and the hash table needs at least one register.
    return registers <= 0 ? kMostSixelRegisters : std::min(registers, kMostSixelRegisters);
}

uint32_t Packed(Rgb c) {
    // The top byte stays zero, so no colour equals the 0xFFFFFFFF that ExactColours uses for an
    // empty slot: (1, 2, 3) packs to 0x010203.
    return uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
}

Rgb Unpacked(uint32_t v) {
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// Each index's pixel count.
std::array<uint32_t, kIndexes> IndexCounts(const ScreenPicture& picture) {
    std::array<uint32_t, kIndexes> counts{};
    for (const uint8_t i : picture.indexes) ++counts[i];
    return counts;
}

// What index i shows: its palette colour, black past the mode's colours.
Rgb IndexColour(const ScreenPicture& picture, int i) {
    // With 16 colours, index 15 reads the palette and 16 gives black; a count of 0 still lets
    // index 0 read it.
    return i < std::clamp(picture.colours, 1, kIndexes) ? picture.palette[static_cast<size_t>(i)]
                                                        : Rgb{};
}

SixelColours Remapped(const ScreenPicture& picture, const std::array<uint8_t, kIndexes>& to,
                      std::vector<Rgb> palette) {
    SixelColours out;
    out.palette = std::move(palette);
    out.indexes.resize(picture.indexes.size());
    std::transform(picture.indexes.begin(), picture.indexes.end(), out.indexes.begin(),
                   [&to](uint8_t i) { return to[i]; });
    return out;
}

SixelColours IndexedColours(const ScreenPicture& picture, int registers) {
    const std::array<uint32_t, kIndexes> counts = IndexCounts(picture);
    const auto used = std::count_if(counts.begin(), counts.end(), [](uint32_t n) { return n > 0; });
    // Counts the indexes that occur, not the palette's size: a picture using 10 of 200 colours
    // fits 16 registers. The whole palette is returned so that the indexes stay valid, and the
    // empty index list tells the caller to use the picture's own.
    if (used <= registers) {
        const auto colours = static_cast<size_t>(std::clamp(picture.colours, 1, kIndexes));
        return {{}, std::vector<Rgb>(picture.palette.begin(), picture.palette.begin() + colours)};
    }
    // The distinct colours shown, and which of them each index shows.
    std::vector<Rgb> distinct;
    std::vector<ColourCount> counted;
    std::array<uint8_t, kIndexes> to{};
    for (int i = 0; i < kIndexes; ++i) {
        if (counts[static_cast<size_t>(i)] == 0) continue;
        const Rgb c = IndexColour(picture, i);
        const auto at = std::find(distinct.begin(), distinct.end(), c);
        // For a colour not met before, this is the place it gets from the push_back below, so it
        // must be worked out before the list grows. At most 256 indexes occur, so the number fits
        // a byte.
        to[static_cast<size_t>(i)] = static_cast<uint8_t>(at - distinct.begin());
        if (at != distinct.end()) {
            // Indexes of the same colour add up their pixels, so the palette maker sees one entry
            // with the full weight.
            counted[static_cast<size_t>(at - distinct.begin())].count +=
                counts[static_cast<size_t>(i)];
            continue;
        }
        distinct.push_back(c);
        counted.push_back(
            {float(c.red), float(c.green), float(c.blue), counts[static_cast<size_t>(i)]});
    }
    // Reached when duplicates alone exceeded the registers: 20 indexes showing 16 colours fit 16
    // registers with no pixel changed.
    if (distinct.size() <= static_cast<size_t>(registers)) return Remapped(picture, to, distinct);
    std::vector<Rgb> palette = PaletteFor(counted, registers);
    for (int i = 0; i < kIndexes; ++i) {
        const Rgb c = IndexColour(picture, i);
        to[static_cast<size_t>(i)] =
            static_cast<uint8_t>(NearestInPalette(palette, c.red, c.green, c.blue));
    }
    return Remapped(picture, to, std::move(palette));
}

Rgb RgbPixel(const ScreenPicture& picture, size_t i) {
    return {picture.rgb[3 * i], picture.rgb[3 * i + 1], picture.rgb[3 * i + 2]};
}

// A direct-colour picture's own colours, numbered as they first appear,
// when it has no more than registers of them.
std::optional<SixelColours> ExactColours(const ScreenPicture& picture, int registers) {
    // An open-addressed table of the colours met so far, four times the
    // registers in size, so that lookups stay short.
    constexpr uint32_t kEmpty = 0xFFFFFFFF;
    // A power of two, so that the mask below wraps a slot number. At most a quarter of the slots
    // fill (16 registers give 64), so a probe always meets an empty one and ends.
    const size_t slots = std::bit_ceil(static_cast<size_t>(registers) * 4);
    std::vector<uint32_t> keys(slots, kEmpty);
    std::vector<uint8_t> numbers(slots);
    SixelColours out;
    const size_t pixels = picture.rgb.size() / 3;
    // Reserved, not filled: a picture with too many colours leaves it
    // untouched.
    out.indexes.reserve(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t key = Packed(RgbPixel(picture, i));
        size_t slot = (key * 2654435761u) & (slots - 1);
        while (keys[slot] != kEmpty && keys[slot] != key) slot = (slot + 1) & (slots - 1);
        if (keys[slot] == kEmpty) {
            // Gives up at the first colour beyond the registers, so a photograph usually costs
            // only a short scan here.
            if (out.palette.size() == static_cast<size_t>(registers)) return std::nullopt;
            keys[slot] = key;
            numbers[slot] = static_cast<uint8_t>(out.palette.size());
            out.palette.push_back(Unpacked(key));
        }
        out.indexes.push_back(numbers[slot]);
    }
    return out;
}

constexpr int kBinShift = 3;  // bins of 5 bits a channel
constexpr int kBinBits = 8 - kBinShift;

size_t BinOf(const uint8_t* pixel) {
    // Red takes the top five bits, green the middle, blue the lowest: (255, 128, 8) gives 31, 16
    // and 1, so bin 31 * 1024 + 16 * 32 + 1 = 32257.
    return size_t{pixel[0]} >> kBinShift << (2 * kBinBits) |
           size_t{pixel[1]} >> kBinShift << kBinBits | size_t{pixel[2]} >> kBinShift;
}

// The picture's colours counted in bins, each bin its colours' mean, and
// which bin each is.
struct Binned {
    std::vector<ColourCount> colours;
    // Runs parallel to colours: bins[i] is the bin whose mean is colours[i].
    std::vector<uint16_t> bins;
};

Binned BinnedColours(const ScreenPicture& picture) {
    constexpr size_t kBins = size_t{1} << (3 * kBinBits);
    struct Bin {
        uint32_t count = 0;
        uint32_t red = 0, green = 0, blue = 0;
    };
    std::vector<Bin> bins(kBins);
    const size_t pixels = picture.rgb.size() / 3;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* pixel = &picture.rgb[3 * i];
        Bin& bin = bins[BinOf(pixel)];
        ++bin.count;
        bin.red += pixel[0];
        bin.green += pixel[1];
        bin.blue += pixel[2];
    }
    Binned out;
    for (size_t i = 0; i < kBins; ++i) {
        const Bin& bin = bins[i];
        if (bin.count == 0) continue;
        const double n = bin.count;
        out.colours.push_back({static_cast<float>(bin.red / n), static_cast<float>(bin.green / n),
                               static_cast<float>(bin.blue / n), bin.count});
        out.bins.push_back(static_cast<uint16_t>(i));
    }
    return out;
}

// Each pixel the nearest colour of palette: found once for each bin that
// the picture has, from the bin's centre.
std::vector<uint8_t> NearestIndexes(const ScreenPicture& picture, std::span<const uint16_t> bins,
                                    const std::vector<Rgb>& palette) {
    std::vector<Rgb> centres;
    centres.reserve(bins.size());
    const auto centre = [](size_t v) {
        // The middle of the eight levels a bin covers: 0 gives 4, 31 gives 252.
        return static_cast<uint8_t>(v << kBinShift | (1 << kBinShift) / 2);
    };
    for (const uint16_t bin : bins) {
        centres.push_back({centre(bin >> (2 * kBinBits)),
                           centre(bin >> kBinBits & ((1 << kBinBits) - 1)),
                           centre(bin & ((1 << kBinBits) - 1))});
    }
    const std::vector<int> nearest = NearestOfEach(palette, centres);
    // Bins the picture lacks stay 0 and are not read, provided that bins was made from this same
    // picture.
    std::vector<uint8_t> table(size_t{1} << (3 * kBinBits));
    for (size_t i = 0; i < bins.size(); ++i) table[bins[i]] = static_cast<uint8_t>(nearest[i]);
    const size_t pixels = picture.rgb.size() / 3;
    std::vector<uint8_t> indexes;
    indexes.reserve(pixels);
    for (size_t i = 0; i < pixels; ++i) indexes.push_back(table[BinOf(&picture.rgb[3 * i])]);
    return indexes;
}

SixelColours DirectColours(const ScreenPicture& picture, int registers) {
    if (std::optional<SixelColours> exact = ExactColours(picture, registers)) {
        return std::move(*exact);
    }
    SixelColours out;
    const Binned binned = BinnedColours(picture);
    out.palette = PaletteFor(binned.colours, registers);
    out.indexes = NearestIndexes(picture, binned.bins, out.palette);
    return out;
}

}  // namespace

SixelColours SixelColoursOf(const ScreenPicture& picture, int registers) {
    const int allowed = RegistersAllowed(registers);
    if (DirectColour(picture)) return DirectColours(picture, allowed);
    return IndexedColours(picture, allowed);
}

const SixelColours& KeptColoursOf(const ScreenPicture& picture, int registers,
                                  KeptSixelColours& kept) {
    // Only the register count is compared, not the picture: a caller that changes the picture must
    // clear made, or it gets the old colours. The reference returned points into kept, and a later
    // call with another count overwrites what it shows.
    if (!kept.made || kept.registers != registers) {
        kept.colours = SixelColoursOf(picture, registers);
        kept.registers = registers;
        kept.made = true;
    }
    return kept.colours;
}

}  // namespace imglook
