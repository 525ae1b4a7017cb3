#include "platform/os/signals.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <initializer_list>

#include "platform/os/hooks.h"
#include "platform/os/terminal_settings.h"

namespace imglook {
namespace {

volatile sig_atomic_t gResizes = 0;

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
    errno = saved;
}

void InstallHandler(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int blocked : {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT}) {
        sigaddset(&action.sa_mask, blocked);
    }
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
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

void OnResize(int) {
    gResizes = gResizes + 1;
}

}  // namespace

void InstallSignalHandlers() {
    signal(SIGINT, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) InstallHandler(sig, OnTerminatingSignal, 0);
    InstallHandler(SIGTSTP, OnStop, SA_RESTART);
    InstallHandler(SIGCONT, OnContinue, SA_RESTART);
    InstallHandler(SIGWINCH, OnResize, SA_RESTART);
}

int ResizesSeen() {
    return gResizes;
}

}  // namespace imglook
