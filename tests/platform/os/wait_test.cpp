/*
 * Checks that a wait on descriptors ends for the right reason: data to read, a deadline reached,
 * or a wake-up sent through the wake channel. The channel is opened once and shared by all cases,
 * so each wake-up must be used up by the wait it was meant for. Each case gets a fresh pipe,
 * brings about its event before or during the wait, and compares the outcome with the pipe's poll
 * result.
 */
#include "platform/os/wait.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace imglook {
namespace {

using namespace std::chrono_literals;

// A pipe that closes both ends with the test.
struct Pipe {
    // Starts at -1 so that, if pipe fails, the destructor closes no descriptor that belongs to
    // something else.
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
};

// Wakes the wait from a signal handler, as the run's handlers do.
void OnAlarm(int) {
    // This runs in a signal handler, so it does nothing beyond the wake-up.
    WakeWait();
}

TEST(Wait, EndsOnAReadyDescriptorADeadlineOrASignal) {
    ASSERT_TRUE(OpenWakeChannel());
    ASSERT_TRUE(OpenWakeChannel()) << "once a process: a second call keeps the channel";
    struct sigaction alarm {};
    alarm.sa_handler = OnAlarm;
    sigemptyset(&alarm.sa_mask);
    alarm.sa_flags = SA_RESTART;  // a wait ends all the same, by the channel
    ASSERT_EQ(sigaction(SIGALRM, &alarm, nullptr), 0);
    enum class Before : uint8_t { Nothing, Written, WrittenLater, Woken, Alarm };
    struct Case {
        const char* what;
        Before before;
        WaitClock::duration deadline;  // from now; max: none
        WaitOutcome outcome;
    };
    const Case cases[] = {
        {"data waiting", Before::Written, 0s, WaitOutcome::Ready},
        {"data that comes later, no deadline", Before::WrittenLater, WaitClock::duration::max(),
         WaitOutcome::Ready},
        {"nothing until the deadline", Before::Nothing, 20ms, WaitOutcome::Deadline},
        {"a deadline already past", Before::Nothing, -1s, WaitOutcome::Deadline},
        {"woken before the wait began", Before::Woken, WaitClock::duration::max(),
         WaitOutcome::Signal},
        {"a signal during the wait", Before::Alarm, WaitClock::duration::max(),
         WaitOutcome::Signal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pipe p;
        std::thread writer;
        switch (c.before) {
            case Before::Nothing:
                break;
            case Before::Written:
                ASSERT_EQ(write(p.fds[1], "k", 1), 1);
                break;
            case Before::WrittenLater:
                writer = std::thread([&p] {
                    std::this_thread::sleep_for(20ms);
                    EXPECT_EQ(write(p.fds[1], "k", 1), 1);
                });
                break;
            case Before::Woken:
                WakeWait();
                break;
            case Before::Alarm: {
                // A zero interval makes the timer fire once, after 20,000 microseconds.
                const itimerval soon{{0, 0}, {0, 20'000}};
                ASSERT_EQ(setitimer(ITIMER_REAL, &soon, nullptr), 0);
                break;
            }
        }
        pollfd fds[] = {{-1, POLLIN, 0}, {p.fds[0], POLLIN, 0}};
        // The longest duration added to the present time would overflow, so it is turned into
        // kNoDeadline instead.
        const WaitClock::time_point deadline =
            c.deadline == WaitClock::duration::max() ? kNoDeadline : WaitClock::now() + c.deadline;
        EXPECT_EQ(WaitFor(fds, deadline), c.outcome);
        EXPECT_EQ(fds[0].revents, 0) << "a negative descriptor is passed over";
        EXPECT_EQ((fds[1].revents & POLLIN) != 0, c.outcome == WaitOutcome::Ready);
        // The thread uses this case's pipe, and destroying a thread not yet joined would end the
        // process.
        if (writer.joinable()) writer.join();
    }
    // Once a signal's wake-up is taken, the channel is empty again.
    Pipe p;
    pollfd fds[] = {{p.fds[0], POLLIN, 0}};
    // The deadline has passed already, so a wake-up left over from the cases above would show as
    // Signal.
    EXPECT_EQ(WaitFor(fds, WaitClock::now()), WaitOutcome::Deadline);
    signal(SIGALRM, SIG_DFL);
}

}  // namespace
}  // namespace imglook
