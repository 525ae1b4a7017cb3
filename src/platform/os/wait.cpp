#include "platform/os/wait.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace imglook {
namespace {

// The wake channel: handlers write a byte at one end, waits watch the other.
// Process-wide, as the handlers are; a byte left over from an earlier run
// only ends that run's next wait early, which every caller takes in its stride.
volatile sig_atomic_t gWakeRead = -1;
volatile sig_atomic_t gWakeWrite = -1;

// Empties the channel: one byte stands for any number of signals.
void DrainWakeChannel() {
    std::array<char, 64> bytes{};
    while (read(gWakeRead, bytes.data(), bytes.size()) > 0) {
    }
}

}  // namespace

bool OpenWakeChannel() {
    if (gWakeRead >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    gWakeRead = fds[0];
    gWakeWrite = fds[1];
    return true;
}

void WakeWait() {
    const int saved = errno;
    if (gWakeWrite >= 0) {
        const char byte = 1;
        // A full channel already wakes the wait.
        [[maybe_unused]] const ssize_t n = write(gWakeWrite, &byte, 1);
    }
    errno = saved;
}

WaitOutcome WaitFor(std::span<pollfd> fds, WaitClock::time_point deadline) {
    std::array<pollfd, kMostWaitedFds + 1> all{};
    const size_t count = std::min(fds.size(), kMostWaitedFds);
    std::copy_n(fds.begin(), count, all.begin());
    all[count] = {gWakeRead, POLLIN, 0};
    timespec left{};
    const timespec* timeout = nullptr;
    if (deadline != kNoDeadline) {
        const auto rest = std::max(deadline - WaitClock::now(), WaitClock::duration::zero());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(rest).count();
        left.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        left.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        timeout = &left;
    }
    const int ready = ppoll(all.data(), count + 1, timeout, nullptr);
    std::copy_n(all.begin(), count, fds.begin());
    // Interrupted (EINTR): the handler's byte, if it wrote one, is taken with it.
    const bool woken = ready < 0 || (all[count].revents & POLLIN) != 0;
    if (woken && gWakeRead >= 0) DrainWakeChannel();
    if (ready < 0) return WaitOutcome::Signal;
    if (ready > (woken ? 1 : 0)) return WaitOutcome::Ready;
    return woken ? WaitOutcome::Signal : WaitOutcome::Deadline;
}

}  // namespace imglook
