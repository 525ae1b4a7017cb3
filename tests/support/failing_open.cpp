// Preloaded into the program by tests: opening a file whose name is one of
// the table's fails with that error number, as a file with no read
// permission, a process out of descriptors, a device with no driver or a
// program being written would.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

struct FailingName {
    const char* name;
    int error;
};

constexpr FailingName kFailingNames[] = {
    {"EACCES.PCX", EACCES},
    {"EMFILE.PCX", EMFILE},
    {"ENXIO.PCX", ENXIO},
    {"ETXTBSY.PCX", ETXTBSY},
};

// The error number for opening path, 0 when it opens as usual.
int ErrorFor(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash == nullptr ? path : slash + 1;
    for (const FailingName& failing : kFailingNames) {
        if (std::strcmp(name, failing.name) == 0) return failing.error;
    }
    return 0;
}

using OpenAtFunction = int (*)(int, const char*, int, ...);

// The mode is passed on only when the flags say a file may be made.
mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t)
                                                                      : 0;
}

int OpenAt(int folder, const char* path, int flags, mode_t mode) {
    if (const int error = ErrorFor(path); error != 0) {
        errno = error;
        return -1;
    }
    return reinterpret_cast<OpenAtFunction>(dlsym(RTLD_NEXT, "openat"))(folder, path, flags, mode);
}

}  // namespace

// open is openat from the current folder; the 64 forms are the same calls
// for the small files of the tests.
extern "C" int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(AT_FDCWD, path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(folder, path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));
extern "C" int openat64(int folder, const char* path, int flags, ...)
    __attribute__((alias("openat")));
