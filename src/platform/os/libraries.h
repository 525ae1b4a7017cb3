// libpng and libsixel, loaded when a run first needs them: a PNG (kitty,
// iTerm2, the snapshot) or a sixel picture. A headless run, a text-only one or
// one drawn in block symbols never maps them, and starts sooner for it.
#pragma once

#include <png.h>
#include <sixel.h>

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

// The functions of libsixel that the sixel encoder calls.
struct SixelFunctions {
    decltype(&sixel_output_new) outputNew;
    decltype(&sixel_output_unref) outputUnref;
    decltype(&sixel_dither_new) ditherNew;
    decltype(&sixel_dither_unref) ditherUnref;
    decltype(&sixel_dither_set_palette) ditherSetPalette;
    decltype(&sixel_dither_set_pixelformat) ditherSetPixelformat;
    decltype(&sixel_dither_set_diffusion_type) ditherSetDiffusionType;
    decltype(&sixel_encode) encode;
};

// The library, loaded on the first call; null when it cannot be loaded, with
// the reason in *problem when problem is given. Loaded once for the process:
// the functions are the same for every run.
const PngFunctions* Libpng(std::string* problem = nullptr);
const SixelFunctions* Libsixel(std::string* problem = nullptr);

}  // namespace imglook
