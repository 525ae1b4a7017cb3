// What the signal handlers do to the screen: the picture taken off and the
// normal screen given back, the alternate screen taken again after a stop.
// They read only the copies of the presenter's state kept here as
// sig_atomic_t.
#pragma once

#include <string_view>

#include "platform/screen/presenter_state.h"

namespace imglook {

// The terminal's alternate screen with the cursor hidden, and back.
inline constexpr std::string_view kEnterGraphics = "\x1b[?1049h\x1b[?25l";
inline constexpr std::string_view kLeaveGraphics = "\x1b[?25h\x1b[?1049l";

// Keeps what the signal handlers need of the presenter's state, as it changes.
void KeepForSignal(const PresenterState& s);

// Whether the run went on after a stop since this was last asked.
bool TakeContinued();

// Leaves the alternate screen and shows the cursor, if needed; safe in a
// signal handler.
void LeaveGraphicsForSignal();

// After a stop: takes the alternate screen back if the picture was on it, and
// has the current screen, text or picture, drawn again at the next key wait;
// safe in a signal handler.
void ResumeScreenForSignal();

// A new run: nothing kept for the signal handlers.
void ForgetScreenForSignal();

}  // namespace imglook
