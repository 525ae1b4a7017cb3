#include "platform/os/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/machine/failure.h"
#include "platform/screen/presenter.h"
#include "platform/run/program.h"
#include "platform/os/replace_file.h"

namespace imglook {
namespace {

constexpr size_t kFlushThreshold = 1 << 16;
constexpr int kWriteStallMs = 2000;

// Writes all bytes; false when the stream is gone or stays blocked.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, kWriteStallMs) > 0 && (p.revents & POLLOUT)) continue;
        }
        return false;
    }
    return true;
}

// The keyboard's terminal may be set: this process group is in its foreground
// (a background process that sets it would be stopped).
bool OwnsKeyboardTerminal(const ProgramState& p) {
    return p.startUp.termiosSaved && tcgetpgrp(p.keyboard.fd) == getpgrp();
}

// Puts the terminal as found: settings, normal screen, cursor.
void GiveTerminalBack() {
    const ProgramState& p = Program();
    if (OwnsKeyboardTerminal(p)) {
        tcsetattr(p.keyboard.fd, TCSANOW, &p.startUp.terminalSettings);
    }
    LeaveGraphicsForSignal();
}

void OnTerminatingSignal(int sig) {
    GiveTerminalBack();
    RemovePartialFileForSignal();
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
    const ProgramState& p = Program();
    if (p.startUp.termiosSaved) tcsetattr(p.keyboard.fd, TCSANOW, &p.startUp.rawSettings);
    if (p.terminal.fd < 0 || tcgetpgrp(p.terminal.fd) == getpgrp()) ResumeScreenForSignal();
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

}  // namespace

bool WriteWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string CursorTo(int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

void ChannelWrite(OutputChannel& channel, std::string_view bytes) {
    if (!channel.Connected()) return;
    channel.pending.append(bytes);
    if (channel.pending.size() >= kFlushThreshold) ChannelFlush(channel);
}

void ChannelFlush(OutputChannel& channel) {
    if (channel.pending.empty()) return;
    std::string bytes;
    bytes.swap(channel.pending);
    if (channel.lost) return;
    if (channel.capture != nullptr) {
        channel.capture->append(bytes);
        return;
    }
    if (channel.fd >= 0 && !WriteAll(channel.fd, bytes)) {
        channel.lost = true;
        EndAfterLostOutput();
    }
}

void FlushOutput() {
    ProgramState& p = Program();
    ChannelFlush(p.terminal);
    ChannelFlush(p.redirect);
    ChannelFlush(p.errors);
}

void EnterRawMode() {
    ProgramState& p = Program();
    if (!p.keyboard.isTerminal || p.startUp.termiosSaved) return;
    termios settings{};
    if (tcgetattr(p.keyboard.fd, &settings) != 0) return;
    p.startUp.terminalSettings = settings;
    p.startUp.termiosSaved = true;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_iflag &=
        ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | PARMRK);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    p.startUp.rawSettings = settings;
    tcsetattr(p.keyboard.fd, TCSANOW, &settings);
}

void RestoreTerminal() {
    ProgramState& p = Program();
    if (!p.startUp.termiosSaved) return;
    tcsetattr(p.keyboard.fd, TCSANOW, &p.startUp.terminalSettings);
    p.startUp.termiosSaved = false;
}

void InstallSignalHandlers() {
    signal(SIGINT, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) InstallHandler(sig, OnTerminatingSignal, 0);
    InstallHandler(SIGTSTP, OnStop, SA_RESTART);
    InstallHandler(SIGCONT, OnContinue, SA_RESTART);
    struct sigaction resize {};
    resize.sa_handler = [](int) { NoteResize(); };
    sigemptyset(&resize.sa_mask);
    resize.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &resize, nullptr);
}

}  // namespace imglook
