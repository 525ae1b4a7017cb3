// The emulated adapter's registers and memory, as the adapter keeps them.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine/adapter.h"
#include "util/zeroed_allocator.h"

namespace imglook {

using PlaneMemory = ZeroedBytes;

struct DisplayAdapter {
    VideoMode mode = VideoMode::Text80x25;
    // The four planes one after the other, or the mode's bytes or red, green
    // and blue a pixel; empty in text mode.
    PlaneMemory memory;
    uint8_t mapMask = kAllPlanes;
    std::array<uint8_t, 16> paletteRegisters{};          // 6-bit rgbRGB values
    std::array<std::array<uint8_t, 3>, kDacSize> dac{};  // red, green, blue, 0 to 63
    bool changed = false;  // the screen changed since it was last shown
};

// The run's adapter (kept by adapter.cpp).
DisplayAdapter& Adapter();

// A new run: text mode, no memory, the registers as at power-on.
void ResetAdapter();

// The adapter's part of SetVideoMode: the mode set, its memory cleared, its
// default palette loaded.
void SetAdapterMode(VideoMode mode);

}  // namespace imglook
