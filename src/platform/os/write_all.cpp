#include "platform/os/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace imglook {

bool WriteAll(int fd, std::string_view bytes, int stallMs) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && stallMs > 0) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, stallMs) > 0 && (p.revents & POLLOUT)) continue;
        }
        return false;
    }
    return true;
}

}  // namespace imglook
