#include "display/decode_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "display/image_data.h"
#include "display/run_length.h"
#include "pcx/pcx_header.h"
#include "platform/machine/adapter.h"
#include "platform/machine/file_access.h"
#include "platform/machine/run_facts.h"

namespace imglook {
namespace {

// Scan line starts repeat modulo 64 KiB every 4096 lines (4096 * 80 = 5 * 65536).
constexpr int64_t kLineCycle = 4096;

uint8_t PlaneMask(int plane) {
    return static_cast<uint8_t>(1 << (plane - 1));
}

uint16_t VideoOffset(int32_t offset) {
    return static_cast<uint16_t>(offset & 0xFFFF);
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

// Eight bytes at once: true when none of them is a run header.
bool EightLiterals(const uint8_t* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return (word & (word << 1) & 0x8080808080808080u) == 0;
}

// Stores count copies of value from the line's position on. A run may go on
// into the next plane's part; what is left once the line is complete is
// dropped.
void StoreRun(LineCursor& line, int32_t count, uint8_t value) {
    while (count > 0 && !line.Done()) {
        const int32_t stores = std::min(count, line.Room());
        uint16_t offset = line.Offset();
        for (int32_t i = 0; i < stores; ++i) line.memory[offset++] = value;
        count -= stores;
        line.Advance(stores);
    }
}

// Decodes into the current part from the bytes at hand while at least two are
// left, the most that one store takes, so that no byte needs a check for the
// end of the data: the loop a dithered picture's short literals and runs
// spend their time in.
void DecodeAtHand(LineCursor& line, ImageData& d) {
    const uint8_t* at = d.ahead.data() + d.used;
    const uint8_t* const end = d.ahead.data() + d.ahead.size();
    uint8_t* const memory = line.memory;
    uint16_t offset = line.Offset();
    int32_t room = line.Room();
    // Eight bytes at a time up to the part's end or the plane's.
    const RunsDecoded fast =
        DecodeRuns(at, end, memory + offset, std::min(room, kPlaneSize - offset));
    offset = static_cast<uint16_t>(offset + fast.stored);
    room -= fast.stored;
    int32_t count = fast.count;
    uint8_t value = fast.value;
    while (count == 0 && room > 0 && end - at >= 2) {
        // A literal and a run of one store the same way; chosen without a
        // branch, since in dithered data they alternate at random.
        const bool run = at[0] >= kRunHeader;
        count = run ? at[0] & kCountMask : 1;
        value = run ? at[1] : at[0];
        at += run ? 2 : 1;
        if (count == 1) {
            memory[offset++] = value;
            --room;
            count = 0;
            continue;
        }
        const int32_t stores = std::min(count, room);
        for (int32_t i = 0; i < stores; ++i) memory[offset++] = value;
        room -= stores;
        count -= stores;
    }
    d.used = static_cast<size_t>(at - d.ahead.data());
    line.Advance(line.Room() - room);
    // Left over only when the part filled up inside a run.
    StoreRun(line, count, value);
}

void DecodeLine(int32_t y, int32_t bytesPerLine, ImageData& d) {
    const int32_t lineStart = y * kBytesPerScanLine;
    LineCursor line{lineStart, lineStart + std::max(bytesPerLine, 1)};
    line.SelectPlane();
    while (!line.Done()) {
        if (d.used == d.ahead.size() && !Refill<CallSite::DecodeRead>(d)) {
            FillVideoBytes(line.Offset(), 0, line.Room());
            line.Advance(line.Room());
            continue;
        }
        if (d.ahead.size() - d.used >= 2) {
            DecodeAtHand(line, d);
            continue;
        }
        // The last byte at hand; a run's value may come from the next read.
        const uint8_t byte = d.ahead[d.used++];
        if (byte < kRunHeader) {
            line.memory[line.Offset()] = byte;
            line.Advance(1);
            continue;
        }
        const uint8_t value = NextByte<CallSite::DecodeRead>(d);
        StoreRun(line, byte & kCountMask, value);
    }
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
            if (!Refill<CallSite::DecodeRead>(d)) return;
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
            NextByte<CallSite::DecodeRead>(d);  // the run's value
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
    SetMapMask(kAllPlanes);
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
    if (!HasPlanes()) return;  // no planes to draw into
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
