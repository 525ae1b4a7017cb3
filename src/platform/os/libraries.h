// libpng, loaded when a run first needs a PNG (kitty, iTerm2, the snapshot).
// A headless run, a text-only one or one drawn in sixel or block symbols
// never maps it, and starts sooner for it.
#pragma once

#include <string>

#include "render/png_functions.h"

namespace imglook {

// The library, loaded on the first call; null when it cannot be loaded, with
// the reason in *problem when problem is given. Loaded once for the process:
// the functions are the same for every run.
const PngFunctions* Libpng(std::string* problem = nullptr);

// Loads libpng; false when it cannot be loaded.
bool LibpngReady();

}  // namespace imglook
