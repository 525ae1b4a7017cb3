#include "display/display_mode.h"

#include <algorithm>
#include <cmath>

#include "platform/console.h"

namespace imglook {
namespace {

// x / 85 rounded to the nearest integer, ties to even as a store to a 16-bit
// integer rounds; no quotient lies at a half since 85 is odd.
int EgaLevel(int16_t x) {
    return static_cast<int>(std::nearbyint(x / 85.0));
}

int DacLevel(int16_t x) {
    return static_cast<int>(std::nearbyint(std::floor(x / 4.0)));
}

}  // namespace

int32_t EgaPaletteValue(int16_t red, int16_t green, int16_t blue) {
    const int r = EgaLevel(red), g = EgaLevel(green), b = EgaLevel(blue);
    return (r & 1) * 32 + (r & 2) * 2 + (g & 1) * 16 + (g & 2) + (b & 1) * 8 + (b & 2) / 2;
}

int32_t VgaPaletteValue(int16_t red, int16_t green, int16_t blue) {
    const auto greenShifted = static_cast<int16_t>(DacLevel(green) * 256);
    return DacLevel(blue) * 65536 + greenShifted + DacLevel(red);
}

std::optional<VideoMode> SetUpDisplay(const PcxHeader& header, DisplayTables& t) {
    for (size_t k = 0; k < t.colorBytes.size(); ++k) t.colorBytes[k] = header.colorMap[k];
    const auto named = std::find_if(kVideoModes.begin(), kVideoModes.end(), [&](const auto& m) {
        return m.graphics && m.height == header.vRes;
    });
    if (named == kVideoModes.end()) {
        PrintText("This file can not be displayed.", PrintEnding::EndOfLine);
        return std::nullopt;
    }
    const VideoMode mode = named->mode;
    SetVideoMode(mode);
    const auto convert = named->usesDac ? VgaPaletteValue : EgaPaletteValue;
    for (size_t i = 0; i < t.paletteValues.size(); ++i) {
        t.paletteValues[i] =
            convert(t.colorBytes[3 * i], t.colorBytes[3 * i + 1], t.colorBytes[3 * i + 2]);
    }
    LoadPalette(t.paletteValues, CallSite::PaletteLoad);
    return mode;
}

}  // namespace imglook
