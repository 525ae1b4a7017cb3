// The video modes of the emulated adapter, one row each, and the facts of
// its memory and palette that every mode shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace imglook {

enum class VideoMode : uint8_t {
    Text80x25,        // BIOS mode 03h
    Graphics640x350,  // BIOS mode 10h, 16 colours, 4 planes
    Graphics640x480,  // BIOS mode 12h, 16 colours, 4 planes
    // The modes that IMGLOOK_MODE=fit adds, to show a file in the layout it holds.
    Graphics320x200,        // BIOS mode 0Dh, 16 colours (EGA palette), 4 planes
    Graphics640x200,        // BIOS mode 0Eh, 16 colours (EGA palette), 4 planes
    Graphics320x200x256,    // BIOS mode 13h, 256 colours through the DAC, a byte a pixel
    Graphics640x480x256,    // VESA mode 101h, 256 colours through the DAC, a byte a pixel
    Graphics640x480Direct,  // VESA mode 112h, 24-bit direct colour, 3 bytes a pixel
};

// What lies behind a mode's screen.
enum class VideoMemory : uint8_t {
    None,    // a text mode
    Planes,  // four bit planes of kPlaneSize bytes, width / 8 bytes a scan line
    Bytes,   // one byte a pixel, the colour index, width bytes a scan line
    Rgb,     // three bytes a pixel, red, green, blue, 8 bits each
};

inline constexpr int kPlaneCount = 4;
// Planes counted from 1, as the decoder counts them: bit p - 1 of the map mask.
inline constexpr int kLastPlane = kPlaneCount;
inline constexpr uint8_t kAllPlanes = (1 << kPlaneCount) - 1;  // the map mask that enables all
inline constexpr int kPlaneSize = 1 << 16;
inline constexpr int kBytesPerScanLine = 80;  // of the program's own modes
inline constexpr int kDacSize = 256;

// The 16-colour default palette as 6-bit rgbRGB values: red in bits 2 and 5,
// green in 1 and 4, blue in 0 and 3 (the first bit of each pair weighs twice).
inline constexpr std::array<uint8_t, 16> kDefaultPalette{
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The red, green and blue levels (each 0 to 3) of an rgbRGB value, each level
// times step: 21 gives the DAC's 6-bit levels, 85 8-bit ones.
constexpr std::array<uint8_t, 3> RgbrgbLevels(uint8_t value, int step) {
    const auto level = [value, step](int primaryBit, int secondaryBit) {
        return static_cast<uint8_t>((2 * (value >> primaryBit & 1) + (value >> secondaryBit & 1)) *
                                    step);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

// What a mode is, in one row each; a new mode is a new row.
struct VideoModeFacts {
    VideoMode mode;
    int width, height;    // the graphics screen in pixels; 0 for a text mode
    int characterHeight;  // pixel rows of one text line
    bool graphics;        // video memory behind the screen
    // The palette registers index the DAC, which holds the colours; without
    // it, each register holds its colour as an rgbRGB value. Either way the
    // mode starts with kDefaultPalette's colours.
    bool usesDac;
    VideoMemory memory;
    int colours;   // how many colours the screen shows at once; 0 for a text mode
    bool fitOnly;  // offered only under IMGLOOK_MODE=fit
};

inline constexpr std::array<VideoModeFacts, 8> kVideoModes{{
    {VideoMode::Text80x25, 0, 0, 16, false, false, VideoMemory::None, 0, false},
    {VideoMode::Graphics640x350, 640, 350, 14, true, false, VideoMemory::Planes, 16, false},
    {VideoMode::Graphics640x480, 640, 480, 16, true, true, VideoMemory::Planes, 16, false},
    {VideoMode::Graphics320x200, 320, 200, 8, true, false, VideoMemory::Planes, 16, true},
    {VideoMode::Graphics640x200, 640, 200, 8, true, false, VideoMemory::Planes, 16, true},
    {VideoMode::Graphics320x200x256, 320, 200, 8, true, true, VideoMemory::Bytes, 256, true},
    {VideoMode::Graphics640x480x256, 640, 480, 16, true, true, VideoMemory::Bytes, 256, true},
    {VideoMode::Graphics640x480Direct, 640, 480, 16, true, false, VideoMemory::Rgb, 1 << 24, true},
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

}  // namespace imglook
