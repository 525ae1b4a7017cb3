// The display run: the picture on the 16-colour screen until a key, then back
// to the text screen.
#pragma once

namespace imglook {

void ShowImage();

}  // namespace imglook
