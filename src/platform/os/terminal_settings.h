// The terminal as the run found it, raw keyboard mode, and putting the
// terminal's settings back.
#pragma once

#include <termios.h>

namespace imglook {

// What the run found at start-up and puts back at its end.
struct TerminalSession {
    int keyboardFd = -1;              // standard input
    bool keyboardIsTerminal = false;  // standard input is the terminal: a person gives the keys
    bool outputIsTerminal = false;    // standard output is the terminal
    bool errorsAreTerminal = false;   // standard error is a terminal
    bool utf8Terminal = true;         // the user's terminal takes text as UTF-8 (by the locale)
    bool escapesForbidden = false;    // the terminal takes no escape sequence (TERM=dumb)
    bool settingsSaved = false;       // the keyboard terminal's settings are held below
    termios found{};                  // the settings found
    termios raw{};                    // the keyboard's settings while the run goes on
};

// The run's terminal session (kept by terminal_settings.cpp).
TerminalSession& Session();

// A new run: nothing found yet.
void ResetSession();

// Puts the keyboard terminal into raw mode (no echo, no line editing, no signal
// keys, no flow control), keeping type-ahead. Records the settings found.
void EnterRawMode();

// Puts back the terminal settings found at start-up. Safe to call again.
void RestoreTerminal();

// For signal handlers, which read only what these keep as sig_atomic_t: the
// settings found put back, when this process group may set them; raw mode
// taken back after a stop. Each returns whether the keyboard is a terminal
// whose settings were saved.
bool GiveSettingsBackForSignal();
bool TakeRawModeBackForSignal();

// Whether this process may set the terminal at fd without being stopped: its
// process group is the terminal's foreground, or the terminal is not its
// controlling terminal (as after `setsid`); only a background job of that
// very terminal may not. Safe in a signal handler.
bool MaySetTerminal(int fd);

// A new run: no settings held for the signal handlers.
void ForgetSavedSettings();

}  // namespace imglook
