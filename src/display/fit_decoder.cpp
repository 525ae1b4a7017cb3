#include "display/fit_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "display/image_data.h"
#include "display/run_length.h"
#include "platform/machine/adapter.h"
#include "platform/machine/file_access.h"

namespace imglook {
namespace {

// A run's repetitions not yet stored, which go on into the next line.
struct PendingRun {
    int32_t count = 0;
    uint8_t value = 0;
};

// Where the next decoded byte of a line goes.
struct LineCursor {
    FitLine& line;
    int plane = 0;
    int32_t column = 0;  // within the plane's part
    int64_t left = 0;    // bytes of the line still to come

    // Stores count copies of value (no more than are left), keeping those
    // within the kept bytes of each plane's part.
    void Store(int32_t count, uint8_t value) {
        left -= count;
        while (count > 0) {
            const int32_t chunk = std::min(count, line.bytesPerLine - column);
            if (column < line.kept) {
                std::memset(line.Part(plane) + column, value,
                            static_cast<size_t>(std::min(chunk, line.kept - column)));
            }
            column += chunk;
            count -= chunk;
            if (column == line.bytesPerLine) {
                column = 0;
                ++plane;
            }
        }
    }
};

// Decodes from the bytes at hand into the kept bytes of the current plane's
// part while at least two are left, the most that one store takes: the loop
// that most of a picture's bytes go through. Returns a run cut off where the
// kept bytes end.
PendingRun DecodeAtHand(LineCursor& c, ImageData& d) {
    const int32_t room = static_cast<int32_t>(std::min<int64_t>(c.line.kept - c.column, c.left));
    uint8_t* const start = c.line.Part(c.plane) + c.column;
    uint8_t* out = start;
    uint8_t* const end = start + room;
    const uint8_t* at = d.ahead.data() + d.used;
    const uint8_t* const last = d.ahead.data() + d.ahead.size() - 1;
    // Eight bytes at a time while there is room.
    const RunsDecoded fast = DecodeRuns(at, last + 1, out, room);
    out += fast.stored;
    PendingRun cut{fast.count, fast.value};
    while (cut.count == 0 && out < end && at < last) {
        // A literal and a run of one store the same way; chosen without a
        // branch, since in a photograph's data they alternate at random.
        const bool run = at[0] >= kRunHeader;
        const int32_t count = run ? at[0] & kCountMask : 1;
        const uint8_t value = run ? at[1] : at[0];
        at += run ? 2 : 1;
        if (count == 1) {
            *out++ = value;
            continue;
        }
        const int32_t stores = std::min<int32_t>(count, static_cast<int32_t>(end - out));
        std::memset(out, value, static_cast<size_t>(stores));
        out += stores;
        cut = {count - stores, value};
        if (cut.count > 0) break;
    }
    d.used = static_cast<size_t>(at - d.ahead.data());
    const auto stored = static_cast<int32_t>(out - start);
    c.left -= stored;
    c.column += stored;
    if (c.column == c.line.bytesPerLine) {
        c.column = 0;
        ++c.plane;
    }
    return cut;
}

void DecodeEncodedLine(FitLine& line, ImageData& d, PendingRun& run) {
    LineCursor c{line, 0, 0, int64_t{line.bytesPerLine} * line.planes};
    while (c.left > 0) {
        if (run.count > 0) {
            const auto stores = static_cast<int32_t>(std::min<int64_t>(run.count, c.left));
            c.Store(stores, run.value);
            run.count -= stores;
            continue;
        }
        if (d.used == d.ahead.size() && !Refill<CallSite::FitDecodeRead>(d)) {
            c.Store(static_cast<int32_t>(c.left), 0);  // zeros to the end of the line
            return;
        }
        if (c.column < line.kept && d.ahead.size() - d.used >= 2) {
            run = DecodeAtHand(c, d);
            continue;
        }
        const uint8_t byte = d.ahead[d.used++];
        if (byte >= kRunHeader) {
            run.count = byte & kCountMask;
            run.value = NextByte<CallSite::FitDecodeRead>(d);
        } else {
            c.Store(1, byte);
        }
    }
}

// Copies count bytes of the data into out (null: passes over them, without
// reading them where the file is on disk; a device's must be read).
void TakeRaw(uint8_t* out, int64_t count, ImageData& d, bool onDisk) {
    while (count > 0) {
        if (d.used == d.ahead.size()) {
            if (out == nullptr && onDisk && !d.ended) {
                // Passed over without reading; a later read finds the end.
                SkipBytes(d.used + static_cast<size_t>(count));
                d.ahead = {};
                d.used = 0;
                return;
            }
            if (!Refill<CallSite::FitDecodeRead>(d)) return;  // out keeps its zeros
        }
        const auto chunk = static_cast<size_t>(
            std::min<int64_t>(count, static_cast<int64_t>(d.ahead.size() - d.used)));
        if (out != nullptr) {
            std::memcpy(out, d.ahead.data() + d.used, chunk);
            out += chunk;
        }
        d.used += chunk;
        count -= static_cast<int64_t>(chunk);
    }
}

void DecodeRawLine(FitLine& line, ImageData& d, bool onDisk) {
    for (int p = 0; p < line.planes; ++p) {
        TakeRaw(line.Part(p), line.kept, d, onDisk);
        TakeRaw(nullptr, line.bytesPerLine - line.kept, d, onDisk);
    }
}

// The pixels of each byte value of a line packed kBits a pixel (a bit plane
// at 1), the leftmost (the high bits) first, in the bytes of eight.
template <int kBits>
constexpr std::array<std::array<uint8_t, 8>, 256> kUnpacked = [] {
    std::array<std::array<uint8_t, 8>, 256> pixels{};
    for (unsigned byte = 0; byte < pixels.size(); ++byte) {
        for (unsigned i = 0; i < 8 / kBits; ++i) {
            pixels[byte][i] =
                static_cast<uint8_t>(byte >> (8 - kBits * (i + 1)) & ((1U << kBits) - 1));
        }
    }
    return pixels;
}();

// The eight pixels of a bit plane's byte as one word, each in its own byte.
uint64_t PlanePixels(uint8_t byte) {
    uint64_t pixels;
    std::memcpy(&pixels, kUnpacked<1>[byte].data(), sizeof pixels);
    return pixels;
}

// The w pixels of kept bytes packed kBits a pixel, a byte's at once.
template <int kBits>
void UnpackPacked(const uint8_t* bytes, size_t kept, size_t w, std::vector<uint8_t>& out) {
    constexpr size_t kPerByte = 8 / kBits;
    out.resize(kPerByte * kept + 8);
    for (size_t i = 0; i < kept; ++i) {
        std::memcpy(out.data() + kPerByte * i, kUnpacked<kBits>[bytes[i]].data(), 8);
    }
    out.resize(w);
}

}  // namespace

FitLine LineFor(const PcxHeader& h, PixelLayout layout, int32_t shownWidth) {
    const PixelLayoutRow& row = LayoutRow(layout);
    FitLine line;
    line.bytesPerLine = std::max<int32_t>(h.bytesPerLine, 1);
    line.planes = row.planes;
    line.kept = std::clamp(BytesForPixels(row, shownWidth), 0, line.bytesPerLine);
    line.bytes.assign(static_cast<size_t>(line.planes) * static_cast<size_t>(line.kept), 0);
    return line;
}

void UnpackLine(const FitLine& line, PixelLayout layout, int32_t width, std::vector<uint8_t>& out) {
    const auto w = static_cast<size_t>(std::max(width, 0));
    const auto kept = static_cast<size_t>(line.kept);
    const uint8_t* b = line.bytes.data();
    switch (layout) {
        case PixelLayout::Planes1x1:
        case PixelLayout::Planes1x2:
        case PixelLayout::Planes1x3:
        case PixelLayout::Planes1x4:
            out.resize(8 * kept);
            for (size_t i = 0; i < kept; ++i) {
                uint64_t pixels = 0;
                for (size_t p = 0; p < static_cast<size_t>(line.planes); ++p) {
                    pixels |= PlanePixels(b[p * kept + i]) << p;  // bit p of each pixel
                }
                std::memcpy(out.data() + 8 * i, &pixels, sizeof pixels);
            }
            out.resize(w);
            return;
        case PixelLayout::Packed2x1:
            UnpackPacked<2>(b, kept, w, out);
            return;
        case PixelLayout::Packed4x1:
            UnpackPacked<4>(b, kept, w, out);
            return;
        case PixelLayout::Indexed8x1:
            out.assign(b, b + w);
            return;
        case PixelLayout::Rgb8x3:
        case PixelLayout::Rgb8x4:
            out.resize(3 * w);
            for (size_t x = 0; x < w; ++x) {
                out[3 * x] = b[x];
                out[3 * x + 1] = b[kept + x];
                out[3 * x + 2] = b[2 * kept + x];
            }
            return;
    }
}

void DecodeFitImage(const PcxHeader& h, PixelLayout layout) {
    const VideoModeFacts& mode = ModeFacts(CurrentVideoMode());
    if (!mode.graphics) return;
    // Only what the screen shows is decoded: the picture from its top-left
    // corner, cut at the screen's right and bottom edges.
    const int32_t width = std::min(PictureWidth(h), mode.width);
    const int32_t lines = std::min(PictureHeight(h), mode.height);
    FitLine line = LineFor(h, layout, width);
    std::vector<uint8_t> pixels;
    ImageData data;
    PendingRun run;
    const bool direct = LayoutRow(layout).bitsPerPixel == 1 && mode.memory == VideoMemory::Planes;
    const bool onDisk = h.encoding == 0 && FileLength(CallSite::FitDecodeRead) >= 0;
    for (int32_t y = 0; y < lines; ++y) {
        std::fill(line.bytes.begin(), line.bytes.end(), uint8_t{0});
        if (h.encoding == 0) {
            DecodeRawLine(line, data, onDisk);
        } else {
            DecodeEncodedLine(line, data, run);
        }
        if (direct) {
            // Bit planes go to the planes as they are.
            for (int p = 0; p < line.planes; ++p) {
                WritePlaneRow(y, p, {line.Part(p), static_cast<size_t>(line.kept)}, width);
            }
        } else {
            UnpackLine(line, layout, width, pixels);
            WritePixelRow(y, pixels);
        }
        // The screen's memory is 0 already where the rest would go.
        if (data.ended && run.count == 0) break;
    }
    SkipBytes(data.used);
}

}  // namespace imglook
