#include "platform/os/write_all.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace imglook {
namespace {

// Milliseconds of the monotonic clock; safe in a signal handler.
long long NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes, int stallMs) {
    // Since when the descriptor has taken nothing; -1 while it takes bytes. A
    // pty may report room that a write then does not find, so the limit is
    // kept by the clock, not by the number of polls.
    long long stalledSince = -1;
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            stalledSince = -1;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && stallMs > 0) {
            const long long now = NowMs();
            if (stalledSince < 0) stalledSince = now;
            const long long left = stallMs - (now - stalledSince);
            if (left > 0) {
                pollfd p{fd, POLLOUT, 0};
                poll(&p, 1, static_cast<int>(left));
                continue;
            }
        }
        return false;
    }
    return true;
}

}  // namespace imglook
