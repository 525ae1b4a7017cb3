/*
 * Gathers output in each channel's pending string and switches the keyboard's terminal into raw
 * mode and back. Pending bytes leave at the size threshold or on a flush, to the capture string if
 * there is one, else to the descriptor. EnterRawMode saves the settings that RestoreTerminal and
 * the terminating signal handler put back, and termiosSaved tells both whether there are any.
 */
#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/failure.h"
#include "platform/presenter.h"
#include "platform/program.h"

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
            // The limit holds for each wait, not the whole write: once some bytes go out, the next
            // block gets a full 2000 ms again.
            if (poll(&p, 1, kWriteStallMs) > 0 && (p.revents & POLLOUT)) continue;
        }
        return false;
    }
    return true;
}

void OnTerminatingSignal(int sig) {
    const ProgramState& p = Program();
    if (p.startUp.termiosSaved) tcsetattr(p.keyboard.fd, TCSANOW, &p.startUp.terminalSettings);
    LeaveGraphicsForSignal();
    // The signal is blocked while its handler runs, so the raised one arrives on return and ends
    // the process by the default action.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

std::string CursorTo(int row, int column) {
    // Positions count from 0 here but from 1 in the terminal: row 0, column 4 gives 1;5.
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
        // Set before the end begins, so that a later flush drops its bytes instead of writing to
        // the lost stream.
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
    // A second call would otherwise save the raw settings over the original ones.
    if (!p.keyboard.isTerminal || p.startUp.termiosSaved) return;
    termios settings{};
    if (tcgetattr(p.keyboard.fd, &settings) != 0) return;
    p.startUp.terminalSettings = settings;
    p.startUp.termiosSaved = true;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_iflag &=
        ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | PARMRK);
    // With both at 0 a read returns at once, even with no key waiting.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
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
    struct sigaction action {};
    action.sa_handler = OnTerminatingSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, sig);
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &action, nullptr);
    struct sigaction resize {};
    resize.sa_handler = [](int) { NoteResize(); };
    sigemptyset(&resize.sa_mask);
    resize.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &resize, nullptr);
}

}  // namespace imglook
