// The picture drawn on the terminal in the chosen form, fitted to the
// terminal, with a black surround and the graphics screen's text over it.
#pragma once

#include "platform/screen/presenter_state.h"

namespace imglook {

// Draws the picture (when pictureToo) and the text over it at the terminal's
// size as it is now.
// A picture made ahead (PreparePicture) for the resizes seen and the size
// now is written as it was made.
void DrawPicture(PresenterState& s, bool pictureToo);

// Makes the picture for the terminal's size now, while a burst of resizes
// settles, so that the redraw when it has settled only writes it.
void PreparePicture(PresenterState& s);

}  // namespace imglook
