#include "display/fit_display.h"

#include <algorithm>
#include <limits>

#include "display/display_mode.h"
#include "platform/machine/file_access.h"

namespace imglook {
namespace {

constexpr uint8_t kTrailerMark = 0x0C;
constexpr int64_t kTrailerSize = 1 + 3 * kDacSize;  // the mark and the colours

// The trailer of the open file: the 768 bytes after a 0x0C that stands 769
// bytes before its end, behind the header. Nothing when the file is a device,
// too short to hold one behind its header, or without the mark.
std::optional<TrailerColours> ReadTrailer() {
    const int64_t length = FileLength(CallSite::TrailerLength);
    const int64_t start = length - kTrailerSize;
    if (length < 0 || start < kHeaderSize || start >= std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    SeekFile(static_cast<int32_t>(start + 1), CallSite::TrailerSeek);
    std::array<uint8_t, kTrailerSize> bytes{};
    ReadBytes(bytes, CallSite::TrailerRead);
    if (bytes[0] != kTrailerMark) return std::nullopt;
    TrailerColours colours;
    std::copy(bytes.begin() + 1, bytes.end(), colours.begin());
    return colours;
}

int64_t Area(const VideoModeFacts& m) {
    return int64_t{m.width} * m.height;
}

// Whether a is the better of two modes that both hold the picture, or both
// do not: the smaller when they hold it, the larger when they do not, and
// the one with fewer colours among two of a size.
bool Better(const VideoModeFacts& a, const VideoModeFacts& b, bool holding) {
    if (Area(a) != Area(b)) return holding ? Area(a) < Area(b) : Area(a) > Area(b);
    return a.colours < b.colours;
}

}  // namespace

VideoMode FitMode(const PcxHeader& header, PixelLayout layout) {
    const int colours = LayoutRow(layout).colours;
    const int32_t width = PictureWidth(header), height = PictureHeight(header);
    const VideoModeFacts* holding = nullptr;
    const VideoModeFacts* largest = nullptr;
    for (const VideoModeFacts& m : kVideoModes) {
        if (!m.graphics || m.colours < colours) continue;
        if (largest == nullptr || Better(m, *largest, false)) largest = &m;
        const bool holds = width <= m.width && height <= m.height;
        if (holds && (holding == nullptr || Better(m, *holding, true))) holding = &m;
    }
    return (holding != nullptr ? holding : largest)->mode;
}

std::array<uint8_t, 48> MappedColours(const PcxHeader& header, PixelLayout layout) {
    std::array<uint8_t, 48> colours = header.colorMap;
    const auto used = static_cast<size_t>(LayoutRow(layout).colours);
    for (size_t i = 1; i < used; ++i) {
        if (!std::equal(colours.begin() + 3 * i, colours.begin() + 3 * i + 3, colours.begin())) {
            return colours;
        }
    }
    colours = {};
    if (LayoutRow(layout).colours == 2) {
        std::fill(colours.begin() + 3, colours.begin() + 6, uint8_t{255});
        return colours;
    }
    // The 16 standard colours, as the EGA's default palette shows them.
    for (size_t i = 0; i < kDefaultPalette.size(); ++i) {
        const std::array<uint8_t, 3> levels = RgbrgbLevels(kDefaultPalette[i], 85);
        std::copy(levels.begin(), levels.end(), colours.begin() + static_cast<long>(3 * i));
    }
    return colours;
}

TrailerColours IndexedColours(const std::optional<TrailerColours>& trailer) {
    if (trailer) return *trailer;
    TrailerColours grey{};
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i / 3);
    return grey;
}

VideoMode SetUpFitDisplay(const PcxHeader& header, PixelLayout layout) {
    const VideoMode mode = FitMode(header, layout);
    const int colours = LayoutRow(layout).colours;
    // The trailer is read before the switch: a failing read ends the run on
    // the text screen.
    std::optional<TrailerColours> trailer;
    if (colours == 256) trailer = ReadTrailer();
    SetVideoMode(mode);
    if (colours == kDirectColours) return mode;
    std::array<int32_t, kDacSize> values{};
    size_t count = 0;
    if (colours == 256) {
        count = ModePaletteValues(mode, IndexedColours(trailer), values);
    } else {
        const std::array<uint8_t, 48> mapped = MappedColours(header, layout);
        count = ModePaletteValues(mode, std::span(mapped).first(3 * static_cast<size_t>(colours)),
                                  values);
    }
    LoadPalette(std::span(values).first(count), CallSite::FitPaletteLoad);
    return mode;
}

}  // namespace imglook
