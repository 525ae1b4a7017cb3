// The signals a run takes: how each leaves the terminal as it was found.
#pragma once

namespace imglook {

// SIGINT is ignored; SIGTERM, SIGHUP and SIGQUIT restore the terminal and then
// end the process by that signal, without a core dump; SIGTSTP restores the
// terminal and stops, SIGCONT takes raw mode back and has the screen drawn
// again; SIGWINCH has the picture drawn again. SIGPIPE is ignored so that a
// closed pipe shows up as a failed write.
void InstallSignalHandlers();

// SIGWINCH signals seen so far; the presenter redraws once they settle.
int ResizesSeen();

}  // namespace imglook
