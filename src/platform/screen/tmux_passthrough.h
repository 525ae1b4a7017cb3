// A pixel form inside tmux: sent through tmux's passthrough (tmux 3.3's
// allow-passthrough) to the terminal outside, placed in the pane's own cells,
// and the query asked of the terminal outside the same way.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/tmux_client.h"
#include "platform/screen/display_forms.h"
#include "platform/screen/terminal_environment.h"

namespace imglook {

// The most bytes sent through in one go: tmux 3.3 drops a longer string
// whole, which would swallow the picture.
inline constexpr size_t kMostThroughTmux = 1000000;

// bytes wrapped for tmux to hand on unchanged: DCS tmux; with every ESC
// doubled, then ST.
std::string ThroughTmux(std::string_view bytes);

// The form's erase wrapped so, for the signal handlers: made at the first
// call, the same bytes after. Empty where the form has none.
std::string_view ErasedThroughTmux(DisplayForm form);

// The terminal outside tmux as its replies through tmux and tmux's word
// describe it: tmux's client's TERM, no tmux.
TerminalEnvironment OutsideTmux(TerminalEnvironment env, const TmuxFacts& tmux);

// Where the pane's first cell is on the terminal outside: the pane's place
// in its window, below a status line at the top.
std::pair<int, int> PaneOrigin(const TmuxFacts& tmux);

}  // namespace imglook
