// Waiting without waking up: a run blocks until a descriptor is ready, a
// deadline passes or a signal arrives, and uses no CPU meanwhile.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <span>

namespace imglook {

using WaitClock = std::chrono::steady_clock;
inline constexpr WaitClock::time_point kNoDeadline = WaitClock::time_point::max();

enum class WaitOutcome : uint8_t {
    Ready,     // a descriptor has an event it asks for: its revents are set
    Deadline,  // the deadline passed with none ready
    Signal,    // a signal arrived: what its handler noted is to be looked at
};

// The most descriptors one wait takes.
inline constexpr size_t kMostWaitedFds = 8;

// Opens the channel by which a signal handler ends a wait (a pipe to this
// process), once a process, before the handlers that call WakeWait are
// installed. False when it cannot; waits then end by EINTR alone.
bool OpenWakeChannel();

// Ends the wait under way, or else the next one, with WaitOutcome::Signal;
// safe in a signal handler. A handler that only sets a flag calls it, so
// that a signal arriving just before the wait blocks is not missed.
void WakeWait();

// Blocks until one of fds (at most kMostWaitedFds; a negative fd is passed
// over) has an event it asks for, the deadline passes, or a signal arrives.
// Ready takes precedence when a signal came too. A deadline already past
// looks once and returns at once.
WaitOutcome WaitFor(std::span<pollfd> fds, WaitClock::time_point deadline);

}  // namespace imglook
