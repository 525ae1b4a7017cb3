/*
 * Opens a shared library at run time and hands out its table of functions only when every symbol
 * was found. Libpng lists the bindings and has Load fill them once; the outcome, good or bad,
 * stays in a static that Result reads on each call.
 */
#include "platform/os/libraries.h"

#include <dlfcn.h>

#include <initializer_list>

namespace imglook {
namespace {

// A library and the functions bound from it, or why that failed.
template <typename Functions>
struct Loaded {
    // Set on the first attempt even when it fails, so a failed load is not tried again and its
    // problem is repeated to later callers.
    bool done = false;
    bool ok = false;
    Functions functions{};
    std::string problem;
};

// A function pointer of the library's and the name of its symbol.
struct Binding {
    void** slot;
    const char* name;
};

template <typename Function>
Binding Bind(Function*& slot, const char* name) {
    // Viewing each slot as a void* lets functions of different signatures share one list, filled
    // from what dlsym returns.
    return {reinterpret_cast<void**>(&slot), name};
}

// Opens the library by its shared-object name and binds every function.
template <typename Functions>
void Load(Loaded<Functions>& loaded, const char* soname, std::initializer_list<Binding> bindings) {
    loaded.done = true;
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call. The handle is
    // never closed, since the bound pointers lead into the library.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        loaded.problem = error != nullptr ? error : std::string(soname) + ": cannot be loaded";
        return;
    }
    for (const Binding& b : bindings) {
        *b.slot = dlsym(handle, b.name);
        // One missing symbol ends the load: slots already filled stay set, but ok stays false, so
        // Result gives null.
        if (*b.slot == nullptr) {
            loaded.problem = std::string(soname) + ": no " + b.name;
            return;
        }
    }
    loaded.ok = true;
}

template <typename Functions>
const Functions* Result(const Loaded<Functions>& loaded, std::string* problem) {
    // On success *problem is left as the caller had it.
    if (!loaded.ok && problem != nullptr) *problem = loaded.problem;
    return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace

const PngFunctions* Libpng(std::string* problem) {
    static Loaded<PngFunctions> png;
    if (!png.done) {
        PngFunctions& f = png.functions;
        Load(png, IMGLOOK_LIBPNG_SONAME,
             {Bind(f.createWriteStruct, "png_create_write_struct"),
              Bind(f.createInfoStruct, "png_create_info_struct"),
              Bind(f.setLongjmpFn, "png_set_longjmp_fn"), Bind(f.longjmp, "png_longjmp"),
              Bind(f.destroyWriteStruct, "png_destroy_write_struct"),
              Bind(f.setWriteFn, "png_set_write_fn"), Bind(f.getIoPtr, "png_get_io_ptr"),
              Bind(f.setIhdr, "png_set_IHDR"), Bind(f.setPlte, "png_set_PLTE"),
              Bind(f.setCompressionStrategy, "png_set_compression_strategy"),
              Bind(f.setFilter, "png_set_filter"), Bind(f.writeInfo, "png_write_info"),
              Bind(f.writeRow, "png_write_row"), Bind(f.writeEnd, "png_write_end")});
    }
    return Result(png, problem);
}

bool LibpngReady() {
    return Libpng() != nullptr;
}

}  // namespace imglook
