/*
 * Turns a picture header into a video mode and a palette in that mode's own number format.
 * SetUpDisplay drives it: ChosenMode settles the mode first, since the mode decides which of the
 * two conversions ModePaletteValues applies to the colour map. The converted values are loaded
 * only after the mode switch, and a refused file leaves both the mode and paletteValues untouched.
 */
#include "display/display_mode.h"

#include <algorithm>
#include <cmath>

#include "display/fit_display.h"
#include "display/pixel_layout.h"
#include "platform/machine/console.h"
#include "platform/machine/run_facts.h"

namespace imglook {
namespace {

// x / 85 rounded to the nearest integer, ties to even as a store to a 16-bit
// integer rounds; no quotient lies at a half since 85 is odd.
int EgaLevel(int16_t x) {
    return static_cast<int>(std::nearbyint(x / 85.0));
}

int DacLevel(int16_t x) {
    // Without the floor 255 / 4 = 63.75 would round to 64, one more than 6 bits hold.
    return static_cast<int>(std::nearbyint(std::floor(x / 4.0)));
}

}  // namespace

int32_t EgaPaletteValue(int16_t red, int16_t green, int16_t blue) {
    const int r = EgaLevel(red), g = EgaLevel(green), b = EgaLevel(blue);
    // The low bit of each level goes to bits 5, 4, 3 and the high bit to bits 2, 1, 0: 170, 85, 0
    // gives levels 2, 1, 0 and so 4 + 16 = 20.
    return (r & 1) * 32 + (r & 2) * 2 + (g & 1) * 16 + (g & 2) + (b & 1) * 8 + (b & 2) / 2;
}

int32_t VgaPaletteValue(int16_t red, int16_t green, int16_t blue) {
    const auto greenShifted = static_cast<int16_t>(DacLevel(green) * 256);
    return DacLevel(blue) * 65536 + greenShifted + DacLevel(red);
}

size_t ModePaletteValues(VideoMode mode, std::span<const uint8_t> colours,
                         std::span<int32_t> values) {
    const auto convert = UsesDac(ModeFacts(mode)) ? VgaPaletteValue : EgaPaletteValue;
    // An incomplete last triple is dropped, and entries of values past count keep what they held.
    const size_t count = std::min(colours.size() / 3, values.size());
    for (size_t i = 0; i < count; ++i) {
        values[i] = convert(colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]);
    }
    return count;
}

std::optional<VideoMode> ChosenMode(const PcxHeader& header, ModeChoice choice) {
    const auto graphicsMode = [](int height) -> std::optional<VideoMode> {
        for (const VideoModeFacts& m : kVideoModes) {
            if (m.graphics && !m.fitOnly && m.height == height) return m.mode;
        }
        return std::nullopt;
    };
    switch (choice) {
        case ModeChoice::Header:
            return graphicsMode(header.vRes);
        case ModeChoice::Mode350:
            return graphicsMode(350);
        case ModeChoice::Mode480:
            return graphicsMode(480);
        case ModeChoice::Fit:
            break;
    }
    if (const std::optional<PixelLayout> layout = DecodableLayout(header)) {
        return FitMode(header, *layout);
    }
    // Reached only under fit with a layout that cannot be decoded; this path always ends in a
    // mode, never a refusal.
    if (const auto named = graphicsMode(header.vRes)) return named;
    // Inclusive bounds: 0 to 399 is 400 lines, which passes over height 350 and takes 480.
    const int32_t lines = int32_t{header.yMax} - int32_t{header.yMin} + 1;
    const VideoModeFacts* lowestThatHolds = nullptr;
    const VideoModeFacts* tallest = nullptr;
    for (const VideoModeFacts& m : kVideoModes) {
        if (!m.graphics || m.fitOnly) continue;
        if (tallest == nullptr || m.height > tallest->height) tallest = &m;
        if (lines <= m.height && (lowestThatHolds == nullptr || m.height < lowestThatHolds->height))
            lowestThatHolds = &m;
    }
    // Relies on kVideoModes having at least one graphics mode that is not fitOnly, else tallest is
    // null.
    return (lowestThatHolds != nullptr ? lowestThatHolds : tallest)->mode;
}

std::optional<VideoMode> SetUpDisplay(const PcxHeader& header, DisplayTables& t) {
    for (size_t k = 0; k < t.colorBytes.size(); ++k) t.colorBytes[k] = header.colorMap[k];
    const std::optional<VideoMode> mode = ChosenMode(header, ModeChoiceOfRun());
    if (!mode) {
        PrintText(kCannotDisplay, PrintEnding::EndOfLine);
        return std::nullopt;
    }
    SetVideoMode(*mode);
    // From the header's colour map, of which colorBytes is a copy.
    ModePaletteValues(*mode, header.colorMap, t.paletteValues);
    LoadPalette(t.paletteValues, CallSite::PaletteLoad);
    return mode;
}

}  // namespace imglook
