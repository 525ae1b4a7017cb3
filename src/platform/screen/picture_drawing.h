// The picture drawn on the terminal in the chosen form, fitted to the
// terminal, with a black surround and the graphics screen's text over it.
#pragma once

#include "platform/screen/presenter_state.h"

namespace imglook {

// Draws the picture (when pictureToo) and the text over it at the terminal's
// size as it is now.
void DrawPicture(PresenterState& s, bool pictureToo);

}  // namespace imglook
