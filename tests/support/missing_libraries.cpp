// Preloaded into the program by tests: libpng cannot be loaded, as in a
// broken installation.
#include <dlfcn.h>

#include <cstring>

using OpenFunction = void* (*)(const char*, int);

extern "C" void* dlopen(const char* name, int flags) {
    if (name != nullptr && std::strstr(name, "libpng") != nullptr) {
        return nullptr;
    }
    return reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "dlopen"))(name, flags);
}
