// The form the picture is drawn in, chosen once, on the first switch to a
// graphics mode: as asked for, or under auto by the environment and, where
// that does not settle it, by the terminal's replies to a query.
#pragma once

#include "platform/screen/presenter_state.h"

namespace imglook {

// Chooses s.shownForm and keeps what the terminal told of itself (its cell,
// its largest graphic, its version, the Linux console's font and colours).
void ChooseForm(PresenterState& s);

}  // namespace imglook
