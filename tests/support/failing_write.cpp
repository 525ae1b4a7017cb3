// Preloaded into the program by tests: a write to a file in a folder named
// DISKFULL fails with ENOSPC, as on a full disk; one to a file in a folder
// named SIGNALWRITE writes half of its bytes, then the process gets the signal
// numbered by SIGNAL_IN_WRITE, as if another process sent it at that moment.
#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/fd_path.h"

using WriteFunction = ssize_t (*)(int, const void*, size_t);

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    const auto next = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    if (imglook::test::PathOfFdHolds(fd, "/DISKFULL/")) {
        errno = ENOSPC;
        return -1;
    }
    const char* signal = std::getenv("SIGNAL_IN_WRITE");
    if (signal == nullptr || count < 2 || !imglook::test::PathOfFdHolds(fd, "/SIGNALWRITE/")) {
        return next(fd, buffer, count);
    }
    const ssize_t written = next(fd, buffer, count / 2);
    raise(std::atoi(signal));
    return written;
}
