#include "display/fit_display.h"

#include <algorithm>
#include <limits>

#include "display/cga_palette.h"
#include "display/display_mode.h"
#include "platform/machine/file_access.h"
#include "platform/machine/run_facts.h"

namespace imglook {
namespace {

constexpr uint8_t kTrailerMark = 0x0C;
constexpr int64_t kTrailerSize = 1 + 3 * kDacSize;  // the mark and the colours

// The trailer of the open file's page: the 768 bytes after a 0x0C that
// stands 769 bytes before the page's end, behind its header. Nothing when the
// file is a device, the page too short to hold one behind its header, or
// without the mark.
std::optional<TrailerColours> ReadTrailer() {
    const PcxPage& page = PageOfRun();
    const int64_t length = FileLength(CallSite::TrailerLength);
    const int64_t end = page.end >= 0 && page.end < length ? page.end : length;
    const int64_t start = end - kTrailerSize;
    if (length < 0 || start < page.start + kHeaderSize ||
        start >= std::numeric_limits<int32_t>::max()) {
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

PaletteSource SourceOfPalette(const PcxHeader& header, PixelLayout layout) {
    const int colours = LayoutRow(layout).colours;
    if (colours > 16) return PaletteSource::Trailer;
    if (header.version == kVersionWithoutPalette) return PaletteSource::ModeDefault;
    if (CgaPaletteInfo(header, layout)) return PaletteSource::Cga;
    // A map of one colour for more than two is a writer's that stored none.
    if (colours > 2 && MapOfOneColour(header, layout)) return PaletteSource::ModeDefault;
    return PaletteSource::Map;
}

VideoMode FitMode(const PcxHeader& header, PixelLayout layout) {
    const int colours = LayoutRow(layout).colours;
    const int32_t width = PictureWidth(header), height = PictureHeight(header);
    // A file in the CGA's colours goes to the CGA's mode of its layout where
    // that holds it; no other file can be shown in the CGA's fixed colours.
    const bool cgaColours =
        CgaLayout(layout) && SourceOfPalette(header, layout) != PaletteSource::Map;
    const VideoModeFacts* holding = nullptr;
    const VideoModeFacts* largest = nullptr;
    for (const VideoModeFacts& m : kVideoModes) {
        if (!m.graphics || m.colours < colours) continue;
        const bool holds = width <= m.width && height <= m.height;
        if (m.cga) {
            if (cgaColours && holds && m.colours == colours) return m.mode;
            continue;
        }
        if (largest == nullptr || Better(m, *largest, false)) largest = &m;
        if (holds && (holding == nullptr || Better(m, *holding, true))) holding = &m;
    }
    return (holding != nullptr ? holding : largest)->mode;
}

bool MapOfOneColour(const PcxHeader& header, PixelLayout layout) {
    const std::array<uint8_t, 48>& map = header.colorMap;
    const auto used = static_cast<size_t>(std::min(LayoutRow(layout).colours, 16));
    for (size_t i = 1; i < used; ++i) {
        if (!std::equal(map.begin() + 3 * i, map.begin() + 3 * i + 3, map.begin())) return false;
    }
    return true;
}

std::array<uint8_t, 48> MappedColours(const PcxHeader& header, PixelLayout layout) {
    std::array<uint8_t, 48> colours = header.colorMap;
    if (!MapOfOneColour(header, layout)) return colours;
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

size_t CgaPaletteValues(VideoMode mode, const CgaColours& cga,
                        std::span<int32_t, kDacSize> values) {
    const size_t count = std::min(static_cast<size_t>(cga.count), cga.numbers.size());
    if (ModeFacts(mode).shown == ModeColours::Rgbi) {
        for (size_t i = 0; i < count; ++i) values[i] = CgaRegisterValue(cga.numbers[i]);
        return count;
    }
    std::array<uint8_t, 12> rgb{};
    for (size_t i = 0; i < count; ++i) {
        const std::array<uint8_t, 3>& c = kCgaColours[cga.numbers[i] & 15u];
        for (size_t k = 0; k < 3; ++k) rgb[3 * i + k] = c[k];
    }
    return ModePaletteValues(mode, std::span(rgb).first(3 * count), values);
}

void KeepTwoColoursApart(VideoMode mode, std::span<int32_t, kDacSize> values) {
    if (PaletteValueColour(mode, values[0]) != PaletteValueColour(mode, values[1])) return;
    constexpr std::array<uint8_t, 6> kBlackAndWhite{0, 0, 0, 255, 255, 255};
    ModePaletteValues(mode, kBlackAndWhite, values);
}

VideoMode SetUpFitDisplay(const PcxHeader& header, PixelLayout layout) {
    const VideoMode mode = FitMode(header, layout);
    const int colours = LayoutRow(layout).colours;
    const PaletteSource source = SourceOfPalette(header, layout);
    // The trailer is read before the switch: a failing read ends the run on
    // the text screen.
    std::optional<TrailerColours> trailer;
    if (source == PaletteSource::Trailer && colours == 256) trailer = ReadTrailer();
    SetVideoMode(mode);
    std::array<int32_t, kDacSize> values{};
    size_t count = 0;
    switch (source) {
        case PaletteSource::ModeDefault:
            return mode;
        case PaletteSource::Trailer:
            if (colours == kDirectColours) return mode;
            count = ModePaletteValues(mode, IndexedColours(trailer), values);
            break;
        case PaletteSource::Cga:
            count = CgaPaletteValues(mode, *CgaPaletteInfo(header, layout), values);
            break;
        case PaletteSource::Map: {
            const std::array<uint8_t, 48> mapped = MappedColours(header, layout);
            count = ModePaletteValues(
                mode, std::span(mapped).first(3 * static_cast<size_t>(colours)), values);
            // Two colours that the mode shows as one would leave no picture.
            if (colours == 2) KeepTwoColoursApart(mode, values);
            break;
        }
    }
    LoadPalette(std::span(values).first(count), CallSite::FitPaletteLoad);
    return mode;
}

}  // namespace imglook
