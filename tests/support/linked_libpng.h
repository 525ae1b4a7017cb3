// libpng's functions from the library the tests and benchmarks link, for the
// PNG writer, which the program hands the ones it loads.
#pragma once

#include "render/png_functions.h"

namespace imglook::test {

const PngFunctions* LinkedLibpng();

}  // namespace imglook::test
