#include "display/decode_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Eight bytes at once: true when none of them is a run header.
bool EightLiterals(const uint8_t* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return (word & (word << 1) & 0x8080808080808080u) == 0;
}

// Consumes the data of one scan line without storing it, for a line that
// later lines overwrite whole: four parts' worth of stores, a run's
// repetitions past the line's end dropped. Zeros that the file is known to
// hold (a hole) are literals, passed over without reading them.
void PassOverLine(int32_t partLength, ImageData& d) {
    int64_t left = int64_t{kLastPlane} * partLength;
    while (left > 0) {
        if (d.used == d.ahead.size()) {
            if (d.ended) return;
            SkipBytes(d.used);
            d.ahead = {};
            d.used = 0;
            const int64_t zeros = std::min(ZeroBytesAhead(), left);
            if (zeros > 0) {
                SkipBytes(static_cast<size_t>(zeros));
                left -= zeros;
                continue;
            }
            if (!Refill(d)) return;
        }
        const uint8_t* at = d.ahead.data() + d.used;
        const uint8_t* end = d.ahead.data() + d.ahead.size();
        while (left >= 8 && end - at >= 8 && EightLiterals(at)) {
            at += 8;
            left -= 8;
        }
        while (left > 0 && at < end && *at < kRunHeader) {
            ++at;
            --left;
        }
        d.used = static_cast<size_t>(at - d.ahead.data());
        if (left > 0 && at < end) {
            left -= d.ahead[d.used++] & kCountMask;
            NextByte(d);  // the run's value
        }
    }
}

// How many lines after a line must follow before they have covered every
// offset of a plane, so that nothing the line stores survives: consecutive
// parts of 80 bytes or more cover one stretch, and line y + 4096 starts where
// line y does.
int64_t LinesThatOverwriteAll(int32_t partLength) {
    if (partLength < kBytesPerScanLine) return kLineCycle;
    const int64_t stretch = kPlaneSize - partLength;  // beyond the first part
    return std::min<int64_t>(kLineCycle, (stretch + kBytesPerScanLine - 1) / kBytesPerScanLine + 1);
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
    const int32_t partLength = std::max<int32_t>(h.bytesPerLine, 1);
    // Lines up to here are overwritten whole by the lines after them.
    const int64_t lastHidden = last - LinesThatOverwriteAll(partLength);
    ImageData data;
    for (int32_t y = h.yMin; y <= last; ++y) {
        if (data.ended) {
            ZeroLines(y, last, h.bytesPerLine);
            break;
        }
        if (y <= lastHidden)
            PassOverLine(partLength, data);
        else
            DecodeLine(y, h.bytesPerLine, data);
    }
    SkipBytes(data.used);
}

}  // namespace imglook
