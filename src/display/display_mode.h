// Choosing the 16-colour mode by the header's vertical resolution, and the
// header's colour map as palette values of that mode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pcx/pcx_header.h"
#include "platform/machine/adapter.h"
#include "platform/machine/mode_choice.h"

namespace imglook {

// The two tables of one display run.
struct DisplayTables {
    std::array<int16_t, 48> colorBytes{};
    std::array<int32_t, 16> paletteValues{};
};

// A 6-bit rgbRGB palette register value: each component to the nearest of the
// levels 0, 85, 170, 255.
int32_t EgaPaletteValue(int16_t red, int16_t green, int16_t blue);

// A DAC value red + green*256 + blue*65536, each component shifted to 6 bits.
int32_t VgaPaletteValue(int16_t red, int16_t green, int16_t blue);

// The palette values of colours (3 bytes each) for the mode: rgbRGB register
// values in the EGA modes, DAC values in the others, as many as values holds.
// Returns how many.
size_t ModePaletteValues(VideoMode mode, std::span<const uint8_t> colours,
                         std::span<int32_t> values);

// The graphics mode that shows the file: the one whose height vRes names (350
// or 480); by the choice, one mode for every file, or under fit the mode that
// shows the layout the file holds (FitMode), and for a layout that cannot be
// decoded the mode that vRes names, else the lower of the two that holds the
// picture's lines (the taller when neither does). Nothing when the file is
// refused.
std::optional<VideoMode> ChosenMode(const PcxHeader& header, ModeChoice choice);

// What a refused file gets on the screen.
inline constexpr std::string_view kCannotDisplay = "This file can not be displayed.";

// Switches to the chosen mode and loads the colour map converted for it; for
// a refused file prints kCannotDisplay and returns nothing.
std::optional<VideoMode> SetUpDisplay(const PcxHeader& header, DisplayTables& tables);

}  // namespace imglook
