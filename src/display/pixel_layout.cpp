/*
 * Works out from the header how large the picture is and which row of kPixelLayouts describes it.
 * DecodableLayout builds on the other functions and is the gate before a fit decode.
 */
#include "display/pixel_layout.h"

namespace imglook {

// The corners are signed 16-bit values, so the width can reach 32767 + 32768 + 1 = 65536, which
// needs the wider type.
int32_t PictureWidth(const PcxHeader& h) {
    return int32_t{h.xMax} - int32_t{h.xMin} + 1;
}

int32_t PictureHeight(const PcxHeader& h) {
    return int32_t{h.yMax} - int32_t{h.yMin} + 1;
}

int32_t BytesForPixels(const PixelLayoutRow& row, int32_t width) {
    // Adding 7 rounds up to whole bytes: 10 pixels of 1 bit give 17 / 8 = 2.
    return (width * row.bitsPerPixel + 7) / 8;
}

std::optional<PixelLayout> NamedLayout(const PcxHeader& h) {
    for (const PixelLayoutRow& row : kPixelLayouts) {
        if (row.bitsPerPixel == h.bitsPerPixel && row.planes == h.colorPlanes) return row.layout;
    }
    return std::nullopt;
}

std::optional<PixelLayout> DecodableLayout(const PcxHeader& h) {
    const std::optional<PixelLayout> layout = NamedLayout(h);
    if (!layout) return std::nullopt;
    const int32_t width = PictureWidth(h);
    if (width < 1 || PictureHeight(h) < 1) return std::nullopt;
    if (h.bytesPerLine < BytesForPixels(LayoutRow(*layout), width)) return std::nullopt;
    return layout;
}

}  // namespace imglook
