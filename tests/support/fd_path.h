// For the libraries that tests preload into the program: which file a
// descriptor stands for.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace imglook::test {

// Whether the path of the file open as fd holds marker.
inline bool PathOfFdHolds(int fd, const char* marker) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    return std::strstr(path, marker) != nullptr;
}

}  // namespace imglook::test
