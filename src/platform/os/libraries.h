// libpng, loaded when a run first needs a PNG (kitty, iTerm2, the snapshot).
// A headless run, a text-only one or one drawn in sixel or block symbols
// never maps it, and starts sooner for it.
#pragma once

#include <png.h>

#include <string>

namespace imglook {

// The functions of libpng that the PNG encoder calls.
struct PngFunctions {
    decltype(&png_create_write_struct) createWriteStruct;
    decltype(&png_create_info_struct) createInfoStruct;
    decltype(&png_set_longjmp_fn) setLongjmpFn;
    decltype(&png_longjmp) longjmp;
    decltype(&png_destroy_write_struct) destroyWriteStruct;
    decltype(&png_set_write_fn) setWriteFn;
    decltype(&png_get_io_ptr) getIoPtr;
    decltype(&png_set_IHDR) setIhdr;
    decltype(&png_set_PLTE) setPlte;
    decltype(&png_set_compression_strategy) setCompressionStrategy;
    decltype(&png_set_filter) setFilter;
    decltype(&png_write_info) writeInfo;
    decltype(&png_write_row) writeRow;
    decltype(&png_write_end) writeEnd;
};

// The library, loaded on the first call; null when it cannot be loaded, with
// the reason in *problem when problem is given. Loaded once for the process:
// the functions are the same for every run.
const PngFunctions* Libpng(std::string* problem = nullptr);

}  // namespace imglook
