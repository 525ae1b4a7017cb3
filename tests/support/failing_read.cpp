// Preloaded into the program by tests: reads of a file whose name holds
// FAILREAD fail with EIO from byte 128 on, as a disk with a bad sector would,
// so that a run fails while the picture is being drawn.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "support/fd_path.h"

namespace {

using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);

bool Failing(int fd, off_t offset) {
    return offset >= 128 && imglook::test::PathOfFdHolds(fd, "FAILREAD");
}

ssize_t Pread(const char* name, int fd, void* buffer, size_t count, off_t offset) {
    if (Failing(fd, offset)) {
        errno = EIO;
        return -1;
    }
    const auto next = reinterpret_cast<PreadFunction>(dlsym(RTLD_NEXT, name));
    return next(fd, buffer, count, offset);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    return Pread("pread", fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    return Pread("pread64", fd, buffer, count, offset);
}
