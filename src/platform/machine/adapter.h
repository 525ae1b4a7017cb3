// The 16-colour EGA/VGA display adapter, emulated in memory: four planes of
// 64 KiB, the map mask, 16 palette registers, the DAC and the mode.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/util/call_site.h"
#include "platform/util/rgb.h"
#include "platform/util/zeroed_allocator.h"

namespace imglook {

enum class VideoMode : uint8_t {
    Text80x25,        // BIOS mode 03h
    Graphics640x350,  // BIOS mode 10h, 16 colours, 4 planes
    Graphics640x480,  // BIOS mode 12h, 16 colours, 4 planes
};

inline constexpr int kPlaneCount = 4;
// Planes counted from 1, as the decoder counts them: bit p - 1 of the map mask.
inline constexpr int kLastPlane = kPlaneCount;
inline constexpr uint8_t kAllPlanes = (1 << kPlaneCount) - 1;  // the map mask that enables all
inline constexpr int kPlaneSize = 1 << 16;
inline constexpr int kBytesPerScanLine = 80;

// The 16-colour default palette as 6-bit rgbRGB values: red in bits 2 and 5,
// green in 1 and 4, blue in 0 and 3 (the first bit of each pair weighs twice).
inline constexpr std::array<uint8_t, 16> kDefaultPalette{
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// What a mode is, in one row each; a new mode is a new row.
struct VideoModeFacts {
    VideoMode mode;
    int width, height;    // the graphics screen in pixels; 0 for a text mode
    int characterHeight;  // pixel rows of one text line
    bool graphics;        // four planes of video memory behind the screen
    // The palette registers index the DAC, which holds the colours; without
    // it, each register holds its colour as an rgbRGB value. Either way the
    // mode starts with kDefaultPalette's colours.
    bool usesDac;
};

inline constexpr std::array<VideoModeFacts, 3> kVideoModes{{
    {VideoMode::Text80x25, 0, 0, 16, false, false},
    {VideoMode::Graphics640x350, 640, 350, 14, true, false},
    {VideoMode::Graphics640x480, 640, 480, 16, true, true},
}};

constexpr const VideoModeFacts& ModeFacts(VideoMode mode) {
    return kVideoModes[static_cast<size_t>(mode)];
}

static_assert(
    [] {
        for (size_t i = 0; i < kVideoModes.size(); ++i) {
            if (static_cast<size_t>(kVideoModes[i].mode) != i) return false;
        }
        return true;
    }(),
    "kVideoModes has one row per VideoMode, in its order");

using PlaneMemory = ZeroedBytes;

struct DisplayAdapter {
    VideoMode mode = VideoMode::Text80x25;
    PlaneMemory memory;  // the four planes one after the other; empty in text mode
    uint8_t mapMask = kAllPlanes;
    std::array<uint8_t, 16> paletteRegisters{};    // 6-bit rgbRGB values
    std::array<std::array<uint8_t, 3>, 16> dac{};  // red, green, blue, 0 to 63
    bool changed = false;                          // the screen changed since it was last shown
};

// The run's adapter (kept with the run's state).
DisplayAdapter& Adapter();

VideoMode CurrentVideoMode();

// Whether the screen changed since this was last asked, for the presenter.
bool TakeScreenChanged();

// Clears the screen and loads the mode's default palette. Its one failure is
// no memory for the planes, which the run reports as CallSite::Memory like
// every other allocation, so it takes no call site.
void SetVideoMode(VideoMode mode);

// Whether every value is within the range of the mode's palette.
bool PaletteFits(VideoMode mode, std::span<const int32_t, 16> values);

// Sets the colours of indexes 0 to 15: in 640x350 palette register values
// (0 to 63), in 640x480 DAC values red + green*256 + blue*65536 (each 0 to 63).
// A value out of range fails before any register changes.
void LoadPalette(std::span<const int32_t, 16> values, CallSite site);

// Bit p enables plane p for the stores that follow.
void SetMapMask(uint8_t mask);

// Stores value at offset in every plane that the map mask enables.
void WriteVideoByte(uint16_t offset, uint8_t value);

// The same as a WriteVideoByte for each byte, at offset, offset+1, ...
// (modulo 65536).
void WriteVideoBytes(uint16_t offset, std::span<const uint8_t> values);

// The same as count WriteVideoByte calls with value, from offset on.
void FillVideoBytes(uint16_t offset, uint8_t value, int32_t count);

// The memory of the one plane that the map mask enables, for the decoder's
// stores in bulk (a store at offset o is a WriteVideoByte at o); null when the
// mask enables none or several.
uint8_t* SinglePlaneTarget();

// The byte at offset of plane p (0 to 3).
uint8_t PlaneByte(const DisplayAdapter& adapter, int plane, uint16_t offset);

// The colour that index i shows in the adapter's mode.
Rgb ShownColour(const DisplayAdapter& adapter, int index);

// The colour index of every pixel of a graphics screen, 640 to a row.
std::vector<uint8_t> IndexedScreen(const DisplayAdapter& adapter);

}  // namespace imglook
