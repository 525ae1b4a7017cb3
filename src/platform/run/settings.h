// The settings a run takes from the environment, as --help, the manual and
// the README describe them (a test holds them to it), and the help text made
// from them and the exit statuses (run_outcome.h).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/machine/mode_choice_names.h"
#include "platform/machine/run_outcome.h"
#include "platform/screen/display_forms.h"

namespace imglook {

struct EnvironmentSetting {
    std::string_view name;
    std::string_view values;  // the accepted values, separated by '|'; empty for a file name
    std::string_view meaning;
};
inline constexpr std::array<EnvironmentSetting, 5> kEnvironmentSettings{{
    {"IMGLOOK_DISPLAY", kDisplayFormValues,
     "how the picture reaches the terminal (auto: chosen from the terminal)"},
    {"IMGLOOK_MODE", kModeChoiceValues,
     "the mode that shows a file: header (by its vertical resolution, the default), 350 or "
     "480 for every file, or fit (the picture the file holds, in its own pixel layout, in the "
     "smallest mode that holds it)"},
    {"IMGLOOK_CELL", "WxH|W:H",
     "the terminal's cell in pixels (10x23) or its shape (1:2.3), for a terminal that does not "
     "tell it: GNU screen or mosh inside GNOME Terminal or xfce4-terminal, qterminal "
     "(IMGLOOK_CELL=10x23 where their font has cells of 10x23 pixels)"},
    {"IMGLOOK_SNAPSHOT", "", "also write the graphics screen to this PNG file"},
    {"IMGLOOK_DEBUG", "1",
     "after the run, a few lines on standard error saying how the form, the colours and the cell "
     "size were chosen and from what (the environment, the query's replies, TIOCGWINSZ, tmux)"},
}};

// What --help prints.
std::string UsageText();

}  // namespace imglook
