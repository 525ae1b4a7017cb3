// The functions of libpng that the PNG writer calls, as a table: the platform
// loads the library when a run first needs a PNG and fills it, the tests fill
// it from the library they link.
#pragma once

#include <png.h>

namespace imglook {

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

}  // namespace imglook
