// The signals a run takes: how each leaves the terminal as it was found.
#pragma once

#include "platform/os/wait.h"

namespace imglook {

// SIGINT is ignored; every signal whose default action ends the process
// (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, the real-time ones, ...; not SIGKILL)
// restores the terminal and then ends the process by that signal, without a
// core dump; SIGTSTP restores the terminal and stops, SIGCONT takes raw mode
// back and has the screen drawn again; SIGWINCH has the picture drawn again.
// SIGCONT and SIGWINCH end the key wait under way (WakeWait).
// SIGPIPE and SIGXFSZ are ignored so that a closed pipe and a write over the
// file size limit show up as failed writes. A signal found ignored at start
// (`nohup`) stays ignored. A run that leaves nothing to put back (undo
// false: no terminal for the keys or the screen, no snapshot to write) takes
// only the signals that would dump core, and leaves the others at their
// default, which ends it as the handler would.
void InstallSignalHandlers(bool undo);

// SIGWINCH signals seen so far; the presenter redraws once they settle.
int ResizesSeen();

// When the last SIGWINCH arrived, as its handler took the time.
WaitClock::time_point LastResizeAt();

}  // namespace imglook
