/*
 * Models the display adapter in memory: four bit planes, a map mask that picks the planes a write
 * reaches, 16 palette registers and, for 640x480, a colour table behind them. SetVideoMode
 * allocates or frees the planes and resets the rest, so it comes before any drawing. Writes then
 * go through the mask into the planes, and IndexedScreen and ShownColour turn the result back into
 * pixels and RGB. Empty plane memory marks a mode without graphics, and the write functions do
 * nothing then.
 */
#include "platform/adapter.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/failure.h"
#include "platform/presenter.h"
#include "platform/program.h"

namespace imglook {
namespace {

// Bits 2, 1 and 0 are the strong red, green and blue, bits 5, 4 and 3 the weak ones. Entry 6 is
// 14h, strong red with weak green, which makes brown instead of dark yellow.
constexpr std::array<uint8_t, 16> kDefaultPalette{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The 6-bit level (0, 21, 42 or 63) of one channel of a palette register value.
uint8_t RegisterLevel(uint8_t value, int primaryBit, int secondaryBit) {
    // The primary bit counts double: 14h gives red 2 * 21 = 42, green 21 and blue 0.
    const int level = 2 * ((value >> primaryBit) & 1) + ((value >> secondaryBit) & 1);
    return static_cast<uint8_t>(level * 21);
}

void LoadDefaultPalette(DisplayAdapter& a) {
    // At 640x480 the registers just number the colours and the colour table holds them; in the
    // other modes the registers themselves hold the colours.
    if (a.mode == VideoMode::Graphics640x480) {
        for (size_t i = 0; i < 16; ++i) {
            a.paletteRegisters[i] = static_cast<uint8_t>(i);
            const uint8_t v = kDefaultPalette[i];
            a.dac[i] = {RegisterLevel(v, 2, 5), RegisterLevel(v, 1, 4), RegisterLevel(v, 0, 3)};
        }
    } else {
        a.paletteRegisters = kDefaultPalette;
    }
}

uint8_t* Plane(DisplayAdapter& a, int p) {
    return a.memory.data() + p * kPlaneSize;
}

// Copies bytes into one plane at offset, wrapping at 64 KiB.
void CopyIntoPlane(uint8_t* plane, uint16_t offset, const uint8_t* bytes, size_t count) {
    // Takes at most two rounds for up to 64 KiB: 40 bytes at FFF0h put 16 at the plane's end and
    // 24 at its start.
    while (count > 0) {
        const size_t chunk = std::min(count, static_cast<size_t>(kPlaneSize - offset));
        std::memcpy(plane + offset, bytes, chunk);
        bytes += chunk;
        count -= chunk;
        offset = 0;
    }
}

void FillPlane(uint8_t* plane, uint16_t offset, uint8_t value, size_t count) {
    // Beyond one full plane a fill would just store the same value again.
    count = std::min(count, static_cast<size_t>(kPlaneSize));
    while (count > 0) {
        const size_t chunk = std::min(count, static_cast<size_t>(kPlaneSize - offset));
        std::memset(plane + offset, value, chunk);
        count -= chunk;
        offset = 0;
    }
}

}  // namespace

VideoMode CurrentVideoMode() {
    return Program().adapter.mode;
}

void SetVideoMode(VideoMode mode, CallSite) {
    ProgramState& p = Program();
    DisplayAdapter& a = p.adapter;
    p.startUp.screenUsed = true;
    // The memory comes first: when there is none, the mode stays as it was.
    if (mode == VideoMode::Text80x25) {
        a.memory.clear();
        a.memory.shrink_to_fit();
    } else {
        // Also clears the planes when the mode is set again, so a new picture starts from colour
        // 0.
        a.memory.assign(static_cast<size_t>(kPlaneCount * kPlaneSize), 0);
    }
    a.mode = mode;
    // All four planes are writable again, whatever mask the last drawing left.
    a.mapMask = 0x0F;
    LoadDefaultPalette(a);
    a.changed = true;
    for (auto& row : p.screen.cells) row.fill(' ');
    p.screen.line = 1;
    p.screen.column = 1;
    // Comes last, when mode, palette and text screen agree with each other.
    PresentModeSwitch();
}

// A colour table value packs three 6-bit levels, red in the lowest byte, so any bit outside
// 3F3F3Fh rules it out: 40h fails, and so does a negative number. A register value must lie
// between 0 and 3Fh.
bool PaletteFits(VideoMode mode, std::span<const int32_t, 16> values) {
    const bool dac = mode == VideoMode::Graphics640x480;
    return std::all_of(values.begin(), values.end(), [dac](int32_t v) {
        return dac ? (v & ~0x3F3F3F) == 0 : v >= 0 && v <= 0x3F;
    });
}

void LoadPalette(std::span<const int32_t, 16> values, CallSite site) {
    DisplayAdapter& a = Program().adapter;
    const bool dac = a.mode == VideoMode::Graphics640x480;
    // All 16 values are checked before the first is stored, so a refused palette leaves the old
    // one whole.
    if (a.mode == VideoMode::Text80x25 || !PaletteFits(a.mode, values)) {
        RaiseFailure(FailureCode::IllegalFunctionCall, site);
    }
    for (int i = 15; i >= 0; --i) {
        const auto v = static_cast<uint32_t>(values[static_cast<size_t>(i)]);
        if (dac) {
            // 00152Ah splits into red 2Ah, green 15h and blue 0.
            a.dac[static_cast<size_t>(i)] = {static_cast<uint8_t>(v & 0xFF),
                                             static_cast<uint8_t>(v >> 8 & 0xFF),
                                             static_cast<uint8_t>(v >> 16 & 0xFF)};
        } else {
            a.paletteRegisters[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
        }
    }
    a.changed = true;
}

// The mask stays in force for later writes until it is set again or SetVideoMode resets it.
void SetMapMask(uint8_t mask) {
    Program().adapter.mapMask = mask;
}

void WriteVideoByte(uint16_t offset, uint8_t value) {
    WriteVideoBytes(offset, {&value, 1});
}

void WriteVideoBytes(uint16_t offset, std::span<const uint8_t> values) {
    DisplayAdapter& a = Program().adapter;
    if (a.memory.empty()) return;
    // A run longer than a plane leaves only its last 64 KiB.
    if (values.size() > static_cast<size_t>(kPlaneSize)) {
        // For 65546 bytes at offset 5, the first 10 are skipped and the rest start at 15, where
        // they would have landed anyway. The cast wraps the offset at 64 KiB.
        const size_t skip = values.size() - kPlaneSize;
        offset = static_cast<uint16_t>(offset + skip);
        values = values.subspan(skip);
    }
    for (int p = 0; p < kPlaneCount; ++p) {
        if (a.mapMask >> p & 1) CopyIntoPlane(Plane(a, p), offset, values.data(), values.size());
    }
    a.changed = true;
}

void FillVideoBytes(uint16_t offset, uint8_t value, int32_t count) {
    DisplayAdapter& a = Program().adapter;
    // The sign must be tested before the cast to size_t, which would turn a negative count into a
    // huge one and fill the whole plane.
    if (a.memory.empty() || count <= 0) return;
    for (int p = 0; p < kPlaneCount; ++p) {
        if (a.mapMask >> p & 1) FillPlane(Plane(a, p), offset, value, static_cast<size_t>(count));
    }
    a.changed = true;
}

// Gives direct access to a plane when the mask selects exactly one, so mask 4 yields plane 2; with
// none or several selected the result is null. The pointer holds until the next SetVideoMode, and
// keeping within the plane is up to the caller.
uint8_t* SinglePlaneTarget() {
    DisplayAdapter& a = Program().adapter;
    if (a.memory.empty()) return nullptr;
    for (int p = 0; p < kPlaneCount; ++p) {
        if (a.mapMask == 1 << p) {
            // Marked in advance, as writes through the pointer are not seen here.
            a.changed = true;
            return Plane(a, p);
        }
    }
    return nullptr;
}

uint8_t PlaneByte(const DisplayAdapter& a, int plane, uint16_t offset) {
    // Without graphics memory each position reads as 0.
    if (a.memory.empty()) return 0;
    return a.memory[static_cast<size_t>(plane * kPlaneSize + offset)];
}

int ScreenHeight(VideoMode mode) {
    switch (mode) {
        case VideoMode::Graphics640x350:
            return 350;
        case VideoMode::Graphics640x480:
            return 480;
        case VideoMode::Text80x25:
            return 0;
    }
    return 0;
}

Rgb ShownColour(const DisplayAdapter& a, int index) {
    // The mask keeps the index within the 16 registers.
    const uint8_t reg = a.paletteRegisters[static_cast<size_t>(index & 15)];
    std::array<uint8_t, 3> levels{};
    if (a.mode == VideoMode::Graphics640x480) {
        levels = a.dac[reg & 15];
        // Adding 31 rounds to the nearest: level 21 gives 5386 / 63 = 85, and 63 gives 255.
        const auto scale = [](uint8_t d) { return static_cast<uint8_t>((d * 255 + 31) / 63); };
        return {scale(levels[0]), scale(levels[1]), scale(levels[2])};
    }
    const auto level = [reg](int primary, int secondary) {
        // Steps of 85 match the scaled 21, 42 and 63 above, so the default palette looks the same
        // in both graphics modes.
        return static_cast<uint8_t>((2 * (reg >> primary & 1) + (reg >> secondary & 1)) * 85);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

std::vector<uint8_t> IndexedScreen(const DisplayAdapter& a) {
    const int height = ScreenHeight(a.mode);
    // In text mode the height is 0 and the result is empty.
    std::vector<uint8_t> pixels(static_cast<size_t>(640 * height));
    if (a.memory.empty()) return pixels;
    const uint8_t* planes[kPlaneCount];
    for (int p = 0; p < kPlaneCount; ++p) planes[p] = a.memory.data() + p * kPlaneSize;
    uint8_t* out = pixels.data();
    for (int offset = 0; offset < height * kBytesPerScanLine; ++offset) {
        const uint8_t b0 = planes[0][offset], b1 = planes[1][offset], b2 = planes[2][offset],
                      b3 = planes[3][offset];
        // Bit 7 is the leftmost of eight pixels, and plane p supplies bit p of the colour: with
        // 80h in planes 0 and 2 and 0 in the others, the first pixel is 1 + 4 = 5.
        for (int bit = 7; bit >= 0; --bit) {
            *out++ = static_cast<uint8_t>((b0 >> bit & 1) | (b1 >> bit & 1) << 1 |
                                          (b2 >> bit & 1) << 2 | (b3 >> bit & 1) << 3);
        }
    }
    return pixels;
}

}  // namespace imglook
