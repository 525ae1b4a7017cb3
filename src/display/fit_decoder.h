// The scan lines of the open file decoded in the layout its header declares,
// onto the screen of the fit mode from its top-left corner.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "display/pixel_layout.h"
#include "pcx/pcx_header.h"

namespace imglook {

// Where one scan line's bytes go as they are decoded: each plane's part is
// bytesPerLine long in the file, of which the first `kept` bytes are kept
// (those the screen shows), plane after plane in `bytes`.
struct FitLine {
    int32_t bytesPerLine = 1;
    int32_t kept = 0;
    int planes = 1;
    std::vector<uint8_t> bytes;  // planes * kept

    // The kept bytes of plane p's part.
    uint8_t* Part(int p) {
        return bytes.data() + static_cast<size_t>(p) * static_cast<size_t>(kept);
    }
};

FitLine LineFor(const PcxHeader& header, PixelLayout layout, int32_t shownWidth);

// The pixels of the line's kept bytes, as the screen stores them: a colour
// index a pixel, or red, green and blue for 24-bit colour; width of them.
void UnpackLine(const FitLine& line, PixelLayout layout, int32_t width, std::vector<uint8_t>& out);

// Decodes the picture from the file's position on (run-length encoded, or
// raw bytes when the header's encoding is 0) into the current mode's screen,
// line after line as far as the screen reaches; bytes past the end of the
// file are 0. A run may go on into the next scan line.
void DecodeFitImage(const PcxHeader& header, PixelLayout layout);

}  // namespace imglook
