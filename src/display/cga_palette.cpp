#include "display/cga_palette.h"

namespace imglook {
namespace {

// The bits of the colour map's first 12 bytes that the CGA's palette
// information uses: the register's colour, and burst, palette and intensity.
constexpr std::array<uint8_t, 12> kCgaBits{0xF0, 0, 0, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr uint8_t kBurstOff = 0x80;
constexpr uint8_t kPaletteOne = 0x40;
constexpr uint8_t kIntensity = 0x20;

// Colours 1 to 3 of mode 04h by palette (burst on) and of mode 05h (burst
// off), at low intensity.
constexpr std::array<uint8_t, 3> kPaletteZero{2, 4, 6};
constexpr std::array<uint8_t, 3> kPaletteOneColours{3, 5, 7};
constexpr std::array<uint8_t, 3> kBurstOffColours{3, 4, 7};

}  // namespace

bool CgaLayout(PixelLayout layout) {
    return layout == PixelLayout::Packed2x1 || layout == PixelLayout::Planes1x1;
}

std::optional<CgaColours> CgaPaletteInfo(const PcxHeader& h, PixelLayout layout) {
    if (!CgaLayout(layout)) return std::nullopt;
    const int count = LayoutRow(layout).colours;
    for (size_t i = 0; i < 3 * static_cast<size_t>(count); ++i) {
        if ((h.colorMap[i] & ~kCgaBits[i]) != 0) return std::nullopt;
    }
    const auto colour = static_cast<uint8_t>(h.colorMap[0] >> 4);
    CgaColours c;
    c.count = count;
    if (count == 2) {
        if (colour == 0) return std::nullopt;  // black on black says nothing
        c.numbers = {0, colour, 0, 0};
        return c;
    }
    const uint8_t bits = h.colorMap[3];
    const std::array<uint8_t, 3>& set = (bits & kBurstOff) != 0     ? kBurstOffColours
                                        : (bits & kPaletteOne) != 0 ? kPaletteOneColours
                                                                    : kPaletteZero;
    const uint8_t light = (bits & kIntensity) != 0 ? 8 : 0;
    c.numbers = {colour, static_cast<uint8_t>(set[0] + light), static_cast<uint8_t>(set[1] + light),
                 static_cast<uint8_t>(set[2] + light)};
    return c;
}

}  // namespace imglook
