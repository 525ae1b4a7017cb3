// The snapshot: the graphics screen written as an indexed PNG to the file
// IMGLOOK_SNAPSHOT names, once the picture is complete.
#pragma once

#include "platform/screen/presenter_state.h"

namespace imglook {

// Writes the snapshot, once a screen; its PNG is kept for the forms that send
// one (as kitty and iTerm2 are sent). A snapshot that cannot be written is
// told on standard error.
void TakeSnapshot(PresenterState& s);

}  // namespace imglook
