// The 16-colour EGA/VGA display adapter, emulated in memory: four planes of
// 64 KiB, the map mask, 16 palette registers, the DAC and the mode.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/machine/video_modes.h"
#include "platform/util/call_site.h"
#include "platform/util/rgb.h"

namespace imglook {

struct DisplayAdapter;  // its state: adapter_state.h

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
