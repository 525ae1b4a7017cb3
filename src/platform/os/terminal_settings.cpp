/*
 * Switches the keyboard terminal between the settings the run found and raw mode, on request and
 * from signal handlers. EnterRawMode keeps the found settings in the session and RestoreTerminal
 * puts them back; settingsSaved makes a repeated call of either do nothing. The handlers work from
 * file-level copies instead of the session, and gSavedKeyboardFd at -1 turns them away.
 */
#include "platform/os/terminal_settings.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace imglook {
namespace {

// Copies for the signal handlers: set before the flag that makes them count.
volatile sig_atomic_t gSavedKeyboardFd = -1;  // -1 while no settings are saved
termios gFoundForSignal{};
termios gRawForSignal{};

}  // namespace

TerminalSession& Session() {
    static TerminalSession state;
    return state;
}

void ResetSession() {
    Session() = TerminalSession{};
}

void EnterRawMode() {
    TerminalSession& s = Session();
    if (!s.keyboardIsTerminal || s.settingsSaved) return;
    termios settings{};
    if (tcgetattr(s.keyboardFd, &settings) != 0) return;
    s.found = settings;
    s.settingsSaved = true;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_iflag &=
        ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | PARMRK);
    // With both at 0 a read returns at once, with no bytes when no key is waiting.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    s.raw = settings;
    gFoundForSignal = s.found;
    gRawForSignal = s.raw;
    gSavedKeyboardFd = s.keyboardFd;
    tcsetattr(s.keyboardFd, TCSANOW, &settings);
}

void RestoreTerminal() {
    TerminalSession& s = Session();
    if (!s.settingsSaved) return;
    // Cleared first, so that a signal arriving from here on does not set the terminal again.
    gSavedKeyboardFd = -1;
    tcsetattr(s.keyboardFd, TCSANOW, &s.found);
    s.settingsSaved = false;
}

bool GiveSettingsBackForSignal() {
    const int fd = gSavedKeyboardFd;
    if (fd < 0) return false;
    if (MaySetTerminal(fd)) tcsetattr(fd, TCSANOW, &gFoundForSignal);
    return true;
}

bool TakeRawModeBackForSignal() {
    const int fd = gSavedKeyboardFd;
    if (fd < 0) return false;
    tcsetattr(fd, TCSANOW, &gRawForSignal);
    return true;
}

bool MaySetTerminal(int fd) {
    // A handler may have interrupted code about to look at errno, so the query leaves it as it
    // was.
    const int saved = errno;
    const pid_t foreground = tcgetpgrp(fd);
    const bool may = foreground == getpgrp() || (foreground < 0 && errno == ENOTTY);
    errno = saved;
    return may;
}

void ForgetSavedSettings() {
    gSavedKeyboardFd = -1;
}

}  // namespace imglook
