// Preloaded into the program by tests: a write to a file in a folder named
// DISKFULL fails with ENOSPC, as on a full disk; one to a file in a folder
// named SIGNALWRITE writes half of its bytes, then the process gets the signal
// numbered by SIGNAL_IN_WRITE, as if another process sent it at that moment.
// A write to a file under a folder named MOVEDWRITE first renames that folder
// to MOVEDWRITE.moved, as another process may at any moment.
#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/fd_path.h"

using WriteFunction = ssize_t (*)(int, const void*, size_t);

namespace {

// Renames the folder named MOVEDWRITE on the way to the file open as fd.
void MoveFolderOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return;
    path[n] = '\0';
    char* const marker = std::strstr(path, "/MOVEDWRITE/");
    if (marker == nullptr) return;
    marker[std::strlen("/MOVEDWRITE")] = '\0';
    char moved[4096 + 8];
    std::snprintf(moved, sizeof moved, "%s.moved", path);
    std::rename(path, moved);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    const auto next = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    MoveFolderOf(fd);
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
