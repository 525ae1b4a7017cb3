// The emulated adapter's registers and memory, as the adapter keeps them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine/adapter.h"
#include "platform/util/zeroed_allocator.h"

namespace imglook {

using PlaneMemory = ZeroedBytes;

struct DisplayAdapter {
    VideoMode mode = VideoMode::Text80x25;
    PlaneMemory memory;  // the four planes one after the other; empty in text mode
    uint8_t mapMask = kAllPlanes;
    std::array<uint8_t, 16> paletteRegisters{};    // 6-bit rgbRGB values
    std::array<std::array<uint8_t, 3>, 16> dac{};  // red, green, blue, 0 to 63
    bool changed = false;                          // the screen changed since it was last shown
};

}  // namespace imglook
