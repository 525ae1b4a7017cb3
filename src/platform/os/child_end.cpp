#include "platform/os/child_end.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <thread>

namespace imglook {
namespace {

// A kernel without process descriptors (before Linux 5.3) has the child
// looked at this often instead.
constexpr std::chrono::milliseconds kLookAgain{5};

// The child's wait status taken when it has ended; false while it has not. A
// child that the system has reaped itself (SIGCHLD ignored) has ended, its
// status unknown.
bool Reaped(pid_t pid, int& status) {
    pid_t got;
    do {
        got = waitpid(pid, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    return got == pid || (got < 0 && errno == ECHILD);
}

// Waits until the child has ended or the deadline has passed, on a
// descriptor of the process, which is ready once it has ended; true when it
// has, with its status.
bool AwaitEnd(pid_t pid, WaitClock::time_point deadline, int& status) {
#ifdef SYS_pidfd_open
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    const int fd = -1;
#endif
    bool ended = Reaped(pid, status);
    while (!ended && WaitClock::now() < deadline) {
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            WaitFor(std::span(&p, 1), deadline);
        } else {
            std::this_thread::sleep_for(kLookAgain);
        }
        ended = Reaped(pid, status);
    }
    if (fd >= 0) close(fd);
    return ended;
}

}  // namespace

bool ChildEndedBy(pid_t pid, WaitClock::time_point deadline, int& status) {
    status = 0;
    if (AwaitEnd(pid, deadline, status)) return true;
    // SIGKILL ends a stopped process too, and promptly.
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

}  // namespace imglook
