#include "platform/os/signals.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <time.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <initializer_list>
#include <type_traits>

#include "platform/os/hooks.h"
#include "platform/os/terminal_settings.h"
#include "platform/os/wait.h"

namespace imglook {
namespace {

volatile sig_atomic_t gResizes = 0;
// When the last SIGWINCH came, on the wait's clock (CLOCK_MONOTONIC), in ns.
std::atomic<int64_t> gResizedAtNs{0};
static_assert(std::atomic<int64_t>::is_always_lock_free, "set in a signal handler");

// The signals whose default action ends the process, but SIGKILL and those
// the run ignores (SIGINT: Ctrl-C is a key; SIGPIPE: a closed pipe is a
// failed write; SIGXFSZ: a write over the file size limit fails); the
// real-time signals besides.
constexpr std::array kEndingSignals{
    SIGHUP,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
    SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS};

// Those of them whose default action also dumps core.
constexpr std::array kCoreSignals{SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGSEGV, SIGXCPU, SIGSYS};

// The signals each handler runs with held back (every ending one, the
// real-time ones, SIGTSTP and SIGCONT), so that none cuts into another; set
// once, before the first handler.
sigset_t gHeldInHandlers;

void HoldInHandlers() {
    sigemptyset(&gHeldInHandlers);
    for (int held : kEndingSignals) sigaddset(&gHeldInHandlers, held);
    for (int held = SIGRTMIN; held <= SIGRTMAX; ++held) sigaddset(&gHeldInHandlers, held);
    for (int held : {SIGTSTP, SIGCONT}) sigaddset(&gHeldInHandlers, held);
}

// Whether a disposition found at start stays: ignored (`nohup`, a shell's
// background job) or taken by a handler already there (a sanitizer's), as
// the caller meant it.
bool KeptAsFound(const struct sigaction& found) {
    return (found.sa_flags & SA_SIGINFO) != 0 || found.sa_handler != SIG_DFL;
}

// Puts the terminal as found: settings, normal screen, cursor.
void GiveTerminalBack() {
    GiveSettingsBackForSignal();
    RestoreForSignal();
}

void OnTerminatingSignal(int sig) {
    GiveTerminalBack();
    // The program leaves no file behind, a core dump included.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    signal(sig, SIG_DFL);
    raise(sig);
}

// Back in the foreground: raw mode again, and the screen drawn afresh.
// Continued in the background (`bg`), setting the terminal stops the run
// again (SIGTTOU), as a full-screen program is stopped, until `fg` continues
// it; the shell's screen is left alone meanwhile.
void OnContinue(int) {
    const int saved = errno;
    TakeRawModeBackForSignal();
    ResumeForSignal();
    WakeWait();
    errno = saved;
}

// Sets handler for sig; found, when not null, gets the disposition it
// replaces, from the same call.
void InstallHandler(int sig, void (*handler)(int), int flags, struct sigaction* found = nullptr) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = gHeldInHandlers;
    action.sa_flags = flags;
    sigaction(sig, &action, found);
}

// Installs handler for sig unless the run found sig kept (KeptAsFound), in
// one call that returns what it replaced, which is put back when kept; every
// signal is held back meanwhile (InstallSignalHandlers), so that none comes
// while the handler stands in for a kept disposition.
void TakeSignal(int sig, void (*handler)(int), int flags) {
    struct sigaction found {};
    InstallHandler(sig, handler, flags, &found);
    if (KeptAsFound(found)) sigaction(sig, &found, nullptr);
}

// Stops as the user asked, with the terminal as found meanwhile; continues
// where it was. When the stop is not carried out (a process group without a
// shell to continue it), the run goes on at once.
void OnStop(int sig) {
    const int saved = errno;
    GiveTerminalBack();
    signal(sig, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(sig);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    InstallHandler(sig, OnStop, SA_RESTART);
    // SIGCONT, blocked here, has its handler run on return; without it the
    // stop did not happen.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGCONT) != 1) OnContinue(SIGCONT);
    errno = saved;
}

// The time first, so that the settling is counted from the signal itself.
void OnResize(int) {
    const int saved = errno;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    gResizedAtNs = int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    gResizes = gResizes + 1;
    WakeWait();
    errno = saved;
}

}  // namespace

void InstallSignalHandlers(bool undo) {
    OpenWakeChannel();
    HoldInHandlers();
    // A signal that comes meanwhile waits, and meets the disposition that
    // stands at the end: a kept one (an ignored signal is dropped), else its
    // handler.
    sigset_t all, found;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &found);
    for (int sig : {SIGINT, SIGPIPE, SIGXFSZ}) signal(sig, SIG_IGN);
    if (undo) {
        for (int sig : kEndingSignals) TakeSignal(sig, OnTerminatingSignal, 0);
        for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) TakeSignal(sig, OnTerminatingSignal, 0);
        TakeSignal(SIGTSTP, OnStop, SA_RESTART);
        TakeSignal(SIGCONT, OnContinue, SA_RESTART);
        TakeSignal(SIGWINCH, OnResize, SA_RESTART);
    } else {
        // With nothing to put back, the default actions do what the handlers
        // would, but for the core dump.
        for (int sig : kCoreSignals) TakeSignal(sig, OnTerminatingSignal, 0);
    }
    sigprocmask(SIG_SETMASK, &found, nullptr);
}

int ResizesSeen() {
    return gResizes;
}

WaitClock::time_point LastResizeAt() {
    static_assert(std::is_same_v<WaitClock, std::chrono::steady_clock>,
                  "the wait's clock is CLOCK_MONOTONIC");
    return WaitClock::time_point(std::chrono::nanoseconds(gResizedAtNs.load()));
}

}  // namespace imglook
