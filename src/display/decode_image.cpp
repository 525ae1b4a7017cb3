#include "display/decode_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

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
// filled, its memory, and how many bytes of that part are stored.
struct LineCursor {
    int32_t lineStart;
    int32_t partLength;
    int plane = 1;
    int32_t stored = 0;
    uint8_t* memory = nullptr;

    void SelectPlane() {
        SetMapMask(PlaneMask(plane));
        memory = SinglePlaneTarget();
    }
    uint16_t Offset() const { return VideoOffset(lineStart + stored); }
    int32_t Room() const { return partLength - stored; }
    bool Done() const { return plane > kLastPlane; }
    // Counts count stores into the current part; a full part moves on to the
    // next plane.
    void Advance(int32_t count) {
        stored += count;
        if (stored < partLength) return;
        stored = 0;
        if (++plane <= kLastPlane) SelectPlane();
    }
};

void DecodeLine(int32_t y, int32_t bytesPerLine, ImageData& d) {
    LineCursor line{y * kBytesPerScanLine, std::max(bytesPerLine, 1)};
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
            uint16_t offset = line.Offset();
            for (int32_t i = 0; i < stores; ++i) line.memory[offset++] = value;
            count -= stores;
            line.Advance(stores);
        }
    }
}

// Wide parts are decoded into a scratch line first, a step per data byte with
// no branch on its kind: every step writes at least kShortStep copies of its
// value (kStepWidth for a longer run) and then moves on by its count, so later
// steps overwrite what lies beyond.
constexpr int32_t kStepWidth = 64;  // more than the longest run
constexpr int32_t kShortStep = 16;

void WriteStep(uint8_t* at, uint8_t value, int32_t count) {
    std::memset(at, value, kShortStep);
    if (count > kShortStep) std::memset(at + kShortStep, value, kStepWidth - kShortStep);
}

// Fills scratch[filled, partLength) from the data; returns the new fill, which
// passes partLength by the repetitions of a run that goes on into the next
// part. scratch holds partLength + kStepWidth bytes.
int32_t FillPart(uint8_t* scratch, int32_t filled, int32_t partLength, ImageData& d) {
    while (filled < partLength) {
        const uint8_t* at = d.ahead.data() + d.used;
        const uint8_t* end = d.ahead.data() + d.ahead.size();
        while (filled < partLength && end - at >= 2) {
            const uint8_t b = at[0];
            const bool run = b >= kRunHeader;
            const uint8_t value = run ? at[1] : b;
            const int32_t count = run ? b & kCountMask : 1;
            WriteStep(scratch + filled, value, count);
            filled += count;
            at += run ? 2 : 1;
        }
        d.used = static_cast<size_t>(at - d.ahead.data());
        if (filled >= partLength) break;
        if (d.ended) {
            std::fill(scratch + filled, scratch + partLength, uint8_t{0});
            return partLength;
        }
        // The last byte at hand, or the end of the data.
        const uint8_t b = NextByte(d);
        if (b < kRunHeader) {
            scratch[filled++] = b;
            continue;
        }
        const uint8_t value = NextByte(d);
        WriteStep(scratch + filled, value, b & kCountMask);
        filled += b & kCountMask;
    }
    return filled;
}

void DecodeWideLine(int32_t y, int32_t partLength, ImageData& d, std::vector<uint8_t>& scratch) {
    const uint16_t offset = VideoOffset(y * kBytesPerScanLine);
    int32_t carried = 0;  // repetitions of a run that go on into this part
    for (int plane = 1; plane <= kLastPlane; ++plane) {
        if (carried > 0) {
            const uint8_t value = scratch[static_cast<size_t>(partLength)];
            std::fill_n(scratch.begin(), carried, value);
        }
        const int32_t filled = FillPart(scratch.data(), carried, partLength, d);
        SetMapMask(PlaneMask(plane));
        WriteVideoBytes(offset, std::span(scratch).first(static_cast<size_t>(partLength)));
        carried = filled - partLength;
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
    const int32_t bytesPerLine = h.bytesPerLine;
    const int32_t partLength = std::max(bytesPerLine, 1);
    std::vector<uint8_t> scratch;
    if (partLength >= kStepWidth) scratch.resize(static_cast<size_t>(partLength + kStepWidth));
    ImageData data;
    for (int32_t y = h.yMin; y <= last; ++y) {
        if (data.ended) {
            ZeroLines(y, last, bytesPerLine);
            break;
        }
        if (scratch.empty())
            DecodeLine(y, bytesPerLine, data);
        else
            DecodeWideLine(y, partLength, data, scratch);
    }
    SkipBytes(data.used);
}

}  // namespace imglook
