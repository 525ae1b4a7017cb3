// IMGLOOK_DEBUG=1: a few lines for standard error, after the run, saying how
// the form, the colours and the cell size were chosen and from what: the
// environment read, the query and its replies, TIOCGWINSZ, what tmux said.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen/presenter_state.h"

namespace imglook {

// The lines, each beginning "imglook: debug: "; one saying so when no form
// was chosen (the run ended before a graphics mode).
std::string DebugReport(const PresenterState& s);

// Text as it may be printed: printable ASCII as it is (a backslash doubled),
// ESC as \e, every other byte as \xHH, so that nothing from the environment
// or a reply reaches the terminal as a control.
std::string Escaped(std::string_view text);

}  // namespace imglook
