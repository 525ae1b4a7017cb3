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
    Graphics320x200,          // BIOS mode 0Dh, 16 colours read as the CGA's, 4 planes
    Graphics640x200,          // BIOS mode 0Eh, 16 colours read as the CGA's, 4 planes
    Graphics320x200x256,      // BIOS mode 13h, 256 colours through the DAC, a byte a pixel
    Graphics640x480x256,      // VESA mode 101h, 256 colours through the DAC, a byte a pixel
    Graphics640x480Direct,    // VESA mode 112h, 24-bit direct colour, 3 bytes a pixel
    GraphicsCga320x200,       // BIOS mode 04h, the CGA's 4 colours
    GraphicsCga640x200,       // BIOS mode 06h, the CGA's black and one colour
    Graphics640x400x256,      // VESA mode 100h
    Graphics800x600,          // VESA mode 102h, 16 colours through the DAC, 4 planes
    Graphics800x600x256,      // VESA mode 103h
    Graphics800x600Direct,    // VESA mode 115h
    Graphics1024x768,         // VESA mode 104h, 16 colours through the DAC, 4 planes
    Graphics1024x768x256,     // VESA mode 105h
    Graphics1024x768Direct,   // VESA mode 118h
    Graphics1280x1024x256,    // VESA mode 107h
    Graphics1280x1024Direct,  // VESA mode 11Bh
};

// What lies behind a mode's screen.
enum class VideoMemory : uint8_t {
    None,    // a text mode
    Planes,  // four bit planes, width / 8 bytes a scan line, each at least kPlaneSize bytes
    Bytes,   // one byte a pixel, the colour index, width bytes a scan line
    Rgb,     // three bytes a pixel, red, green, blue, 8 bits each
};

// How the monitor shows a colour index.
enum class ModeColours : uint8_t {
    Rgbrgb,    // its palette register's 6 bits: each channel 2/3 and 1/3 of full
    Rgbi,      // its palette register read as red, green, blue (bits 2, 1, 0) and
               // intensity (bit 4): the CGA's 16 colours, colour 6 brown
    Dac,       // its palette register indexes the DAC (6 bits a channel)
    DacIndex,  // the index goes to the DAC as it is
    Direct,    // the pixel is its colour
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

// The default palettes of the modes read as red, green, blue and intensity:
// the CGA's 16 colours in their order; mode 04h's light cyan, light magenta
// and white on black; mode 06h's white on black.
inline constexpr std::array<uint8_t, 16> kRgbiDefaultPalette{
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
inline constexpr std::array<uint8_t, 4> kCga4DefaultPalette{0x00, 0x13, 0x15, 0x17};
inline constexpr std::array<uint8_t, 2> kCga2DefaultPalette{0x00, 0x17};

// The CGA's 16 colours as its monitor shows them, by colour number (intensity,
// red, green, blue from bit 3 down): each on bit 170 plus 85 with intensity,
// and colour 6 brown, its green halved.
inline constexpr std::array<std::array<uint8_t, 3>, 16> kCgaColours = [] {
    std::array<std::array<uint8_t, 3>, 16> colours{};
    for (int n = 0; n < 16; ++n) {
        const int bright = n >> 3 & 1;
        const auto on = [&](int bit) {
            return static_cast<uint8_t>((n >> bit & 1) * 170 + bright * 85);
        };
        colours[static_cast<size_t>(n)] = {on(2), on(1), on(0)};
    }
    colours[6] = {170, 85, 0};
    return colours;
}();

// The register value that shows CGA colour number n where a register is read
// as red, green, blue and intensity.
constexpr uint8_t CgaRegisterValue(int n) {
    return static_cast<uint8_t>((n & 7) | (n & 8) << 1);
}

// What a mode is, in one row each; a new mode is a new row.
struct VideoModeFacts {
    VideoMode mode;
    int width, height;    // the graphics screen in pixels; 0 for a text mode
    int characterHeight;  // pixel rows of one text line
    bool graphics;        // video memory behind the screen
    ModeColours shown;
    VideoMemory memory;
    int colours;   // how many colours the screen shows at once; 0 for a text mode
    bool fitOnly;  // offered only under IMGLOOK_MODE=fit
    bool cga;      // its colours are the CGA's fixed ones: only a file that names them fits
};

inline constexpr int kDirect = 1 << 24;

inline constexpr std::array<VideoModeFacts, 19> kVideoModes{{
    {VideoMode::Text80x25, 0, 0, 16, false, ModeColours::Rgbrgb, VideoMemory::None, 0, false,
     false},
    {VideoMode::Graphics640x350, 640, 350, 14, true, ModeColours::Rgbrgb, VideoMemory::Planes, 16,
     false, false},
    {VideoMode::Graphics640x480, 640, 480, 16, true, ModeColours::Dac, VideoMemory::Planes, 16,
     false, false},
    {VideoMode::Graphics320x200, 320, 200, 8, true, ModeColours::Rgbi, VideoMemory::Planes, 16,
     true, false},
    {VideoMode::Graphics640x200, 640, 200, 8, true, ModeColours::Rgbi, VideoMemory::Planes, 16,
     true, false},
    {VideoMode::Graphics320x200x256, 320, 200, 8, true, ModeColours::DacIndex, VideoMemory::Bytes,
     256, true, false},
    {VideoMode::Graphics640x480x256, 640, 480, 16, true, ModeColours::DacIndex, VideoMemory::Bytes,
     256, true, false},
    {VideoMode::Graphics640x480Direct, 640, 480, 16, true, ModeColours::Direct, VideoMemory::Rgb,
     kDirect, true, false},
    {VideoMode::GraphicsCga320x200, 320, 200, 8, true, ModeColours::Rgbi, VideoMemory::Bytes, 4,
     true, true},
    {VideoMode::GraphicsCga640x200, 640, 200, 8, true, ModeColours::Rgbi, VideoMemory::Bytes, 2,
     true, true},
    {VideoMode::Graphics640x400x256, 640, 400, 16, true, ModeColours::DacIndex, VideoMemory::Bytes,
     256, true, false},
    {VideoMode::Graphics800x600, 800, 600, 16, true, ModeColours::Dac, VideoMemory::Planes, 16,
     true, false},
    {VideoMode::Graphics800x600x256, 800, 600, 16, true, ModeColours::DacIndex, VideoMemory::Bytes,
     256, true, false},
    {VideoMode::Graphics800x600Direct, 800, 600, 16, true, ModeColours::Direct, VideoMemory::Rgb,
     kDirect, true, false},
    {VideoMode::Graphics1024x768, 1024, 768, 16, true, ModeColours::Dac, VideoMemory::Planes, 16,
     true, false},
    {VideoMode::Graphics1024x768x256, 1024, 768, 16, true, ModeColours::DacIndex,
     VideoMemory::Bytes, 256, true, false},
    {VideoMode::Graphics1024x768Direct, 1024, 768, 16, true, ModeColours::Direct, VideoMemory::Rgb,
     kDirect, true, false},
    {VideoMode::Graphics1280x1024x256, 1280, 1024, 16, true, ModeColours::DacIndex,
     VideoMemory::Bytes, 256, true, false},
    {VideoMode::Graphics1280x1024Direct, 1280, 1024, 16, true, ModeColours::Direct,
     VideoMemory::Rgb, kDirect, true, false},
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

// Whether the mode's colours are in the DAC.
constexpr bool UsesDac(const VideoModeFacts& m) {
    return m.shown == ModeColours::Dac || m.shown == ModeColours::DacIndex;
}

// How many colour indexes the mode's palette has; 0 in direct colour and text.
constexpr int PaletteIndexes(const VideoModeFacts& m) {
    return m.graphics && m.shown != ModeColours::Direct ? m.colours : 0;
}

// The bytes of each of the four planes of a planar mode: a 64 KiB window at
// least, as much as the screen takes in the larger VESA modes.
constexpr int PlaneBytes(const VideoModeFacts& m) {
    const int screen = m.width / 8 * m.height;
    return screen > kPlaneSize ? screen : kPlaneSize;
}

}  // namespace imglook
