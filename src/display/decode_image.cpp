#include "display/decode_image.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "inspect/pcx_header.h"
#include "platform/adapter.h"
#include "platform/file_access.h"
#include "platform/run_facts.h"

namespace imglook {
namespace {

constexpr uint8_t kRunHeader = 0xC0;
constexpr uint8_t kCountMask = 0x3F;
constexpr int kLastPlane = 4;
// Scan line starts repeat modulo 64 KiB every 4096 lines (4096 * 80 = 5 * 65536).
constexpr int64_t kLineCycle = 4096;

uint8_t PlaneMask(int plane) {
    return static_cast<uint8_t>(1 << (plane - 1));
}

uint16_t VideoOffset(int32_t offset) {
    return static_cast<uint16_t>(offset & 0xFFFF);
}

// The image data as the decoder consumes it: the bytes at hand, and whether
// the file has ended (every byte after that reads as 0).
struct ImageData {
    std::span<const uint8_t> ahead;
    size_t used = 0;
    bool ended = false;
};

bool Refill(ImageData& d) {
    if (d.ended) return false;
    SkipBytes(d.used);
    d.ahead = FileBytesAhead(CallSite::DecodeRead);
    d.used = 0;
    d.ended = d.ahead.empty();
    return !d.ended;
}

uint8_t NextByte(ImageData& d) {
    if (d.used == d.ahead.size() && !Refill(d)) return 0;
    return d.ahead[d.used++];
}

// Where the stores of one scan line stand: the plane whose part is being
// filled, its memory, and the offset of the next store. Each plane's part runs
// from lineStart up to lineEnd, and is at least one byte long.
struct LineCursor {
    int32_t lineStart;
    int32_t lineEnd;
    int32_t videoOffset = lineStart;
    int plane = 1;
    uint8_t* memory = nullptr;

    void SelectPlane() {
        SetMapMask(PlaneMask(plane));
        memory = SinglePlaneTarget();
    }
    uint16_t Offset() const { return VideoOffset(videoOffset); }
    int32_t Room() const { return lineEnd - videoOffset; }
    bool Done() const { return plane > kLastPlane; }
    // Moves on over count stores into the current part; once the part is
    // full, the next plane's part starts at lineStart.
    void Advance(int32_t count) {
        videoOffset += count;
        if (videoOffset < lineEnd) return;
        videoOffset = lineStart;
        if (++plane <= kLastPlane) SelectPlane();
    }
};

void DecodeLine(int32_t y, int32_t bytesPerLine, ImageData& d) {
    const int32_t lineStart = y * kBytesPerScanLine;
    LineCursor line{lineStart, lineStart + std::max(bytesPerLine, 1)};
    line.SelectPlane();
    while (!line.Done()) {
        if (d.used == d.ahead.size() && !Refill(d)) {
            FillVideoBytes(line.Offset(), 0, line.Room());
            line.Advance(line.Room());
            continue;
        }
        // The literals at hand that fit in the part, stored in one sweep.
        const uint8_t* at = d.ahead.data() + d.used;
        const size_t limit = std::min(d.ahead.size() - d.used, static_cast<size_t>(line.Room()));
        uint16_t offset = line.Offset();
        size_t literals = 0;
        while (literals < limit && at[literals] < kRunHeader) {
            line.memory[offset++] = at[literals++];
        }
        if (literals > 0) {
            d.used += literals;
            line.Advance(static_cast<int32_t>(literals));
            continue;
        }
        int32_t count = d.ahead[d.used++] & kCountMask;
        const uint8_t value = NextByte(d);
        // A run may go on into the next plane's part; what is left once the
        // line is complete is dropped.
        while (count > 0 && !line.Done()) {
            const int32_t stores = std::min(count, line.Room());
            uint16_t runOffset = line.Offset();
            for (int32_t i = 0; i < stores; ++i) line.memory[runOffset++] = value;
            count -= stores;
            line.Advance(stores);
        }
    }
}

// Lines first to last after the end of the file: every byte of every plane
// part is 0, so only the union of the parts matters.
void ZeroLines(int32_t first, int32_t last, int32_t bytesPerLine) {
    const int32_t partLength = std::max(bytesPerLine, 1);
    const int64_t lines = static_cast<int64_t>(last) - first + 1;
    SetMapMask(0x0F);
    if (partLength >= kBytesPerScanLine) {
        const int64_t span = (lines - 1) * kBytesPerScanLine + partLength;
        FillVideoBytes(VideoOffset(first * kBytesPerScanLine), 0,
                       static_cast<int32_t>(std::min<int64_t>(span, kPlaneSize)));
    } else {
        for (int64_t i = 0; i < std::min(lines, kLineCycle); ++i) {
            const auto y = static_cast<int32_t>(first + i);
            FillVideoBytes(VideoOffset(y * kBytesPerScanLine), 0, partLength);
        }
    }
    SetMapMask(PlaneMask(kLastPlane));
}

}  // namespace

void DecodeImage() {
    if (!ModeFacts(CurrentVideoMode()).graphics) return;  // no planes to draw into
    const PcxHeader& h = ImageHeader();
    const int32_t last = h.yMax;
    ImageData data;
    for (int32_t y = h.yMin; y <= last; ++y) {
        if (data.ended) {
            ZeroLines(y, last, h.bytesPerLine);
            break;
        }
        DecodeLine(y, h.bytesPerLine, data);
    }
    SkipBytes(data.used);
}

}  // namespace imglook
