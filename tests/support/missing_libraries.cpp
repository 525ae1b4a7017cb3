// Preloaded into the program by tests: libpng and libsixel cannot be loaded,
// as in a broken installation.
#include <dlfcn.h>

#include <cstring>

using OpenFunction = void* (*)(const char*, int);

extern "C" void* dlopen(const char* name, int flags) {
    if (name != nullptr &&
        (std::strstr(name, "libpng") != nullptr || std::strstr(name, "libsixel") != nullptr)) {
        return nullptr;
    }
    return reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "dlopen"))(name, flags);
}
