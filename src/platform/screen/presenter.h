// Shows the emulated graphics screen: on the terminal's alternate screen, and
// as a PNG snapshot when one is asked for.
//
// Where the picture is drawn: not where the decoder stores into video memory,
// but when the next key wait starts (PollKey and the failure prompt call
// PresentScreen), so a whole picture goes out at once, and again on a resize.
// The first switch to a graphics mode (SetVideoMode calls PresentModeSwitch)
// chooses the form and may query the terminal for up to half a second first.
#pragma once

#include "platform/os/wait.h"

namespace imglook {

// The adapter has switched modes: a graphics mode takes the terminal's
// alternate screen with the cursor hidden, the text mode gives it back and
// shows a blank normal screen.
void PresentModeSwitch();

// Brings the terminal up to date with the graphics screen, if it changed, and
// writes the snapshot once the picture is complete. Called before key waits.
void PresentScreen();

// When PresentScreen wants calling again without a key: once a burst of
// resizes has settled, 50 ms after the last SIGWINCH arrived. kNoDeadline
// when nothing waits.
WaitClock::time_point PresentationDue();

}  // namespace imglook
