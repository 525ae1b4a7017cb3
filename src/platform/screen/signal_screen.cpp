#include "platform/screen/signal_screen.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>

#include "platform/os/output_channel.h"
#include "platform/os/terminal_settings.h"
#include "platform/os/write_all.h"
#include "platform/screen/tmux_passthrough.h"

namespace imglook {
namespace {

// How long a signal handler waits for a terminal that has stopped reading.
constexpr int kSignalWriteStallMs = 1000;

volatile sig_atomic_t gContinued = 0;  // the run went on after a stop
// What the signal handlers need of the presenter's state, kept as it changes.
volatile sig_atomic_t gTerminalFd = -1;
volatile sig_atomic_t gAlternateScreen = 0;
volatile sig_atomic_t gErasePending = 0;
volatile sig_atomic_t gShownForm = 0;
volatile sig_atomic_t gThroughTmux = 0;  // the picture went through tmux's passthrough

// Writes bytes without blocking on a terminal that has stopped reading for
// longer than a moment; for a signal handler.
void WriteSoon(int fd, std::string_view bytes) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return;
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    WriteAll(fd, bytes, kSignalWriteStallMs);
    fcntl(fd, F_SETFL, flags);
}

}  // namespace

void KeepForSignal(const PresenterState& s) {
    gTerminalFd = RunOutputs().terminal.fd;
    gAlternateScreen = s.alternateScreen;
    gErasePending = s.erasePending;
    gShownForm = static_cast<sig_atomic_t>(s.shownForm);
    // Made now, for the handler to send as it is.
    if (s.throughTmux) ErasedThroughTmux(s.shownForm);
    gThroughTmux = s.throughTmux;
}

bool TakeContinued() {
    const bool continued = gContinued != 0;
    gContinued = 0;
    return continued;
}

void LeaveGraphicsForSignal() {
    const int fd = gTerminalFd;
    if (gAlternateScreen == 0 || fd < 0) return;
    // What the terminal has not taken yet is dropped first: one that has
    // stopped reading would otherwise never get the end. (A background job
    // may not: it would be stopped.)
    if (MaySetTerminal(fd)) tcflush(fd, TCOFLUSH);
    // A string terminator first ends a picture that was cut off mid-way.
    static constexpr std::string_view kStringTerminator = "\x1b\\";
    static constexpr std::string_view kEnd = "\x1b\\\x1b[0m\x1b[?25h\x1b[?1049l";
    if (gErasePending != 0) {
        WriteSoon(fd, kStringTerminator);
        const auto form = static_cast<DisplayForm>(gShownForm);
        WriteSoon(fd, gThroughTmux != 0 ? ErasedThroughTmux(form) : FormRow(form).erase);
    }
    WriteSoon(fd, kEnd);
}

void ResumeScreenForSignal() {
    const int fd = gTerminalFd;
    // Continued in the background, the shell's screen is left alone.
    if (fd >= 0 && !MaySetTerminal(fd)) return;
    if (gAlternateScreen != 0 && fd >= 0) WriteSoon(fd, kEnterGraphics);
    gContinued = 1;
}

void ForgetScreenForSignal() {
    gContinued = 0;
    gTerminalFd = -1;
    gAlternateScreen = 0;
    gErasePending = 0;
    gShownForm = 0;
    gThroughTmux = 0;
}

}  // namespace imglook
