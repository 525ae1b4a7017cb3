/*
 * Gathers the addresses of the libpng functions that the linker bound into this binary in one
 * constant table and hands out a pointer to it.
 */
#include "support/linked_libpng.h"

namespace imglook::test {

const PngFunctions* LinkedLibpng() {
    // The values are matched by position, so their order must be that of the fields of
    // PngFunctions. Static storage keeps the returned pointer valid until the process ends.
    static constexpr PngFunctions kLinked{png_create_write_struct,
                                          png_create_info_struct,
                                          png_set_longjmp_fn,
                                          png_longjmp,
                                          png_destroy_write_struct,
                                          png_set_write_fn,
                                          png_get_io_ptr,
                                          png_set_IHDR,
                                          png_set_PLTE,
                                          png_set_compression_strategy,
                                          png_set_filter,
                                          png_write_info,
                                          png_write_row,
                                          png_write_end};
    return &kLinked;
}

}  // namespace imglook::test
