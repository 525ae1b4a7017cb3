// The pixel layouts a PCX file may hold, one row each: bits per pixel times
// colour planes, and how many colours they give.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "pcx/pcx_header.h"

namespace imglook {

enum class PixelLayout : uint8_t {
    Planes1x1,   // 1 bit, 1 plane: two colours
    Planes1x2,   // 1 bit in each of 2 planes: 4 colours
    Planes1x3,   // 8 colours
    Planes1x4,   // 16 colours: the EGA/VGA planes
    Packed2x1,   // 2 bits a pixel, 4 to a byte: 4 colours
    Packed4x1,   // 4 bits a pixel, 2 to a byte: 16 colours
    Indexed8x1,  // a byte a pixel, the 256 colours after the data
    Rgb8x3,      // a plane each of red, green and blue bytes
    Rgb8x4,      // red, green, blue and a fourth plane, which is left out
};

inline constexpr int kDirectColours = 1 << 24;

struct PixelLayoutRow {
    PixelLayout layout;
    int bitsPerPixel, planes;  // as the header gives them
    int colours;               // kDirectColours for 24-bit colour
};

inline constexpr std::array<PixelLayoutRow, 9> kPixelLayouts{{
    {PixelLayout::Planes1x1, 1, 1, 2},
    {PixelLayout::Planes1x2, 1, 2, 4},
    {PixelLayout::Planes1x3, 1, 3, 8},
    {PixelLayout::Planes1x4, 1, 4, 16},
    {PixelLayout::Packed2x1, 2, 1, 4},
    {PixelLayout::Packed4x1, 4, 1, 16},
    {PixelLayout::Indexed8x1, 8, 1, 256},
    {PixelLayout::Rgb8x3, 8, 3, kDirectColours},
    {PixelLayout::Rgb8x4, 8, 4, kDirectColours},
}};

static_assert(
    [] {
        for (size_t i = 0; i < kPixelLayouts.size(); ++i) {
            if (static_cast<size_t>(kPixelLayouts[i].layout) != i) return false;
        }
        return true;
    }(),
    "kPixelLayouts has one row per PixelLayout, in its order");

constexpr const PixelLayoutRow& LayoutRow(PixelLayout layout) {
    return kPixelLayouts[static_cast<size_t>(layout)];
}

// The picture's size in pixels from the header's corners: xMax - xMin + 1 by
// yMax - yMin + 1 (0 or less when the corners are the wrong way round).
int32_t PictureWidth(const PcxHeader& header);
int32_t PictureHeight(const PcxHeader& header);

// The bytes of one plane of a scan line that width pixels of the layout take.
int32_t BytesForPixels(const PixelLayoutRow& row, int32_t width);

// The layout that the header's bits per pixel and planes name; nothing for
// one the PCX format does not define.
std::optional<PixelLayout> NamedLayout(const PcxHeader& header);

// The layout, when the file can be decoded in it: a defined layout, a
// picture at least one pixel wide and high, and scan lines long enough for
// its width.
std::optional<PixelLayout> DecodableLayout(const PcxHeader& header);

}  // namespace imglook
