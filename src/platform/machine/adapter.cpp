#include "platform/machine/adapter_state.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/console.h"
#include "platform/machine/failure.h"
#include "platform/os/hooks.h"

namespace imglook {
namespace {

// The red, green and blue levels (each 0 to 3) of an rgbRGB value, each level
// times step.
std::array<uint8_t, 3> RgbrgbLevels(uint8_t value, int step) {
    const auto level = [value, step](int primaryBit, int secondaryBit) {
        return static_cast<uint8_t>((2 * (value >> primaryBit & 1) + (value >> secondaryBit & 1)) *
                                    step);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

void LoadDefaultPalette(DisplayAdapter& a) {
    if (!ModeFacts(a.mode).usesDac) {
        a.paletteRegisters = kDefaultPalette;
        return;
    }
    for (size_t i = 0; i < 16; ++i) {
        a.paletteRegisters[i] = static_cast<uint8_t>(i);
        a.dac[i] = RgbrgbLevels(kDefaultPalette[i], 21);  // 6-bit levels 0, 21, 42, 63
    }
}

uint8_t* Plane(DisplayAdapter& a, int p) {
    return a.memory.data() + p * kPlaneSize;
}

// Copies bytes into one plane at offset, wrapping at 64 KiB.
void CopyIntoPlane(uint8_t* plane, uint16_t offset, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const size_t chunk = std::min(count, static_cast<size_t>(kPlaneSize - offset));
        std::memcpy(plane + offset, bytes, chunk);
        bytes += chunk;
        count -= chunk;
        offset = 0;
    }
}

void FillPlane(uint8_t* plane, uint16_t offset, uint8_t value, size_t count) {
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
    return Adapter().mode;
}

void SetVideoMode(VideoMode mode) {
    DisplayAdapter& a = Adapter();
    // The memory comes first: when there is none, the mode stays as it was
    // (without planes, which every store and readout checks for). The old
    // planes go, and the new come fresh as zeros, untouched until written.
    a.memory = PlaneMemory();
    if (ModeFacts(mode).graphics) a.memory.resize(static_cast<size_t>(kPlaneCount * kPlaneSize));
    a.mode = mode;
    a.mapMask = kAllPlanes;
    LoadDefaultPalette(a);
    a.changed = true;
    TextScreenModeSwitched();
    ModeSwitched();
}

bool TakeScreenChanged() {
    DisplayAdapter& a = Adapter();
    const bool changed = a.changed;
    a.changed = false;
    return changed;
}

bool PaletteFits(VideoMode mode, std::span<const int32_t, 16> values) {
    const bool dac = ModeFacts(mode).usesDac;
    return std::all_of(values.begin(), values.end(), [dac](int32_t v) {
        return dac ? (v & ~0x3F3F3F) == 0 : v >= 0 && v <= 0x3F;
    });
}

void LoadPalette(std::span<const int32_t, 16> values, CallSite site) {
    DisplayAdapter& a = Adapter();
    const bool dac = ModeFacts(a.mode).usesDac;
    if (!ModeFacts(a.mode).graphics || !PaletteFits(a.mode, values)) {
        RaiseFailure(FailureCode::IllegalFunctionCall, site);
    }
    for (int i = 15; i >= 0; --i) {
        const auto v = static_cast<uint32_t>(values[static_cast<size_t>(i)]);
        if (dac) {
            a.dac[static_cast<size_t>(i)] = {static_cast<uint8_t>(v & 0xFF),
                                             static_cast<uint8_t>(v >> 8 & 0xFF),
                                             static_cast<uint8_t>(v >> 16 & 0xFF)};
        } else {
            a.paletteRegisters[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
        }
    }
    a.changed = true;
}

void SetMapMask(uint8_t mask) {
    Adapter().mapMask = mask;
}

void WriteVideoByte(uint16_t offset, uint8_t value) {
    WriteVideoBytes(offset, {&value, 1});
}

void WriteVideoBytes(uint16_t offset, std::span<const uint8_t> values) {
    DisplayAdapter& a = Adapter();
    if (a.memory.empty()) return;
    // A run longer than a plane leaves only its last 64 KiB.
    if (values.size() > static_cast<size_t>(kPlaneSize)) {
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
    DisplayAdapter& a = Adapter();
    if (a.memory.empty() || count <= 0) return;
    for (int p = 0; p < kPlaneCount; ++p) {
        if (a.mapMask >> p & 1) FillPlane(Plane(a, p), offset, value, static_cast<size_t>(count));
    }
    a.changed = true;
}

uint8_t* SinglePlaneTarget() {
    DisplayAdapter& a = Adapter();
    if (a.memory.empty()) return nullptr;
    for (int p = 0; p < kPlaneCount; ++p) {
        if (a.mapMask == 1 << p) {
            a.changed = true;
            return Plane(a, p);
        }
    }
    return nullptr;
}

uint8_t PlaneByte(const DisplayAdapter& a, int plane, uint16_t offset) {
    if (a.memory.empty()) return 0;
    return a.memory[static_cast<size_t>(plane * kPlaneSize + offset)];
}

Rgb ShownColour(const DisplayAdapter& a, int index) {
    const uint8_t reg = a.paletteRegisters[static_cast<size_t>(index & 15)];
    if (ModeFacts(a.mode).usesDac) {
        const std::array<uint8_t, 3>& levels = a.dac[reg & 15];
        const auto scale = [](uint8_t d) { return static_cast<uint8_t>((d * 255 + 31) / 63); };
        return {scale(levels[0]), scale(levels[1]), scale(levels[2])};
    }
    const std::array<uint8_t, 3> levels = RgbrgbLevels(reg, 85);  // 8-bit levels 0 to 255
    return {levels[0], levels[1], levels[2]};
}

std::vector<uint8_t> IndexedScreen(const DisplayAdapter& a) {
    const VideoModeFacts& facts = ModeFacts(a.mode);
    const int height = facts.height;
    std::vector<uint8_t> pixels(static_cast<size_t>(facts.width * height));
    if (a.memory.empty()) return pixels;
    const uint8_t* planes[kPlaneCount];
    for (int p = 0; p < kPlaneCount; ++p) planes[p] = a.memory.data() + p * kPlaneSize;
    uint8_t* out = pixels.data();
    for (int offset = 0; offset < height * facts.width / 8; ++offset) {
        const uint8_t b0 = planes[0][offset], b1 = planes[1][offset], b2 = planes[2][offset],
                      b3 = planes[3][offset];
        for (int bit = 7; bit >= 0; --bit) {
            *out++ = static_cast<uint8_t>((b0 >> bit & 1) | (b1 >> bit & 1) << 1 |
                                          (b2 >> bit & 1) << 2 | (b3 >> bit & 1) << 3);
        }
    }
    return pixels;
}

}  // namespace imglook
