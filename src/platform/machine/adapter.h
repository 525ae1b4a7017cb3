// The CGA/EGA/VGA/SVGA display adapter, emulated in memory: four planes of 64
// KiB or more (or, in the CGA, 256-colour and direct-colour modes, a byte or
// three a pixel), the map mask, 16 palette registers, the 256 DAC registers
// and the mode.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/machine/video_modes.h"
#include "util/call_site.h"
#include "util/rgb.h"

namespace imglook {

struct DisplayAdapter;  // its state: adapter_state.h

VideoMode CurrentVideoMode();

// Whether the current mode has the four planes behind its screen.
bool HasPlanes();

// Whether the screen changed since this was last asked, for the presenter.
bool TakeScreenChanged();

// Clears the screen and loads the mode's default palette; the text screen and
// the terminal follow. Its one failure is no memory for the planes, which the
// run reports as CallSite::Memory like every other allocation, so it takes no
// call site. Defined in platform/session/video_mode.cpp, which switches the
// adapter (SetAdapterMode), then the text screen, then the terminal's screen.
void SetVideoMode(VideoMode mode);

// Whether the mode has as many colour indexes as values and every value is
// within the range of its palette.
bool PaletteFits(VideoMode mode, std::span<const int32_t> values);

// Sets the colours of indexes 0 on: in the EGA modes palette register values
// (0 to 63), in the DAC modes DAC values red + green*256 + blue*65536 (each 0
// to 63); up to 16 in the 16-colour modes, 256 in the 256-colour modes. More
// values than the mode has indexes, or a value out of range, fail before any
// register changes.
void LoadPalette(std::span<const int32_t> values, CallSite site);

// Bit p enables plane p for the stores that follow.
void SetMapMask(uint8_t mask);

// Stores value at offset in every plane that the map mask enables.
void WriteVideoByte(uint16_t offset, uint8_t value);

// The same as a WriteVideoByte for each byte, at offset, offset+1, ...
// (modulo 65536).
void WriteVideoBytes(uint16_t offset, std::span<const uint8_t> values);

// The same as count WriteVideoByte calls with value, from offset on.
void FillVideoBytes(uint16_t offset, uint8_t value, int32_t count);

// Stores one scan line of the screen from its left edge, as many pixels as
// the screen's width takes (the rest left out; nothing for a line below the
// screen): in the indexed modes a colour index a byte (in the planar modes
// into all four planes, whatever the map mask), in direct colour red, green
// and blue a pixel.
void WritePixelRow(int y, std::span<const uint8_t> pixels);

// Stores the bits of one scan line of plane p (0 to 3) of a planar mode from
// its left edge: `pixels` of them, 8 a byte, the leftmost in bit 7.
void WritePlaneRow(int y, int plane, std::span<const uint8_t> bytes, int pixels);

// The memory of the one plane that the map mask enables, for the decoder's
// stores in bulk (a store at offset o is a WriteVideoByte at o); null when the
// mask enables none or several.
uint8_t* SinglePlaneTarget();

// The colour that a palette value shows in the mode: a register's value, or a
// DAC value in the modes that have one.
Rgb PaletteValueColour(VideoMode mode, int32_t value);

// The colour that index i shows in the adapter's mode.
Rgb ShownColour(const DisplayAdapter& adapter, int index);

// The colour index of every pixel of an indexed graphics screen, row after
// row; empty in direct colour.
std::vector<uint8_t> IndexedScreen(const DisplayAdapter& adapter);

// Red, green and blue of every pixel of a direct-colour screen, row after
// row; empty in the other modes.
std::vector<uint8_t> DirectScreen(const DisplayAdapter& adapter);

}  // namespace imglook
