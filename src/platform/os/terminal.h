// The process's output streams and the controlling terminal: buffered writes,
// raw keyboard mode, and putting the terminal back as it was found.
#pragma once

#include <string>
#include <string_view>

namespace imglook {

// One output stream: a file descriptor, or a string in tests. Writes are
// collected and sent on flush.
struct OutputChannel {
    int fd = -1;
    std::string* capture = nullptr;
    std::string pending;
    bool lost = false;  // a write failed; nothing more goes there

    bool Connected() const { return !lost && (fd >= 0 || capture != nullptr); }
};

// The cursor home and the screen erased.
inline constexpr std::string_view kClearTerminal = "\x1b[H\x1b[2J";

// Moves the cursor to row, column (each counted from 0).
std::string CursorTo(int row, int column);

// Writes all of bytes to fd at once, going on after an interruption; false on
// any error (a full non-blocking descriptor included: nothing waits here).
bool WriteWhole(int fd, std::string_view bytes);

void ChannelWrite(OutputChannel& channel, std::string_view bytes);
void ChannelFlush(OutputChannel& channel);

// Sends everything written so far to the screen's terminal and to standard output.
void FlushOutput();

// Puts the keyboard terminal into raw mode (no echo, no line editing, no signal
// keys, no flow control), keeping type-ahead. Records the settings found.
void EnterRawMode();

// Puts back the terminal settings found at start-up. Safe to call again.
void RestoreTerminal();

// SIGINT is ignored; SIGTERM, SIGHUP and SIGQUIT restore the terminal and then
// end the process by that signal, without a core dump; SIGTSTP restores the
// terminal and stops, SIGCONT takes raw mode back and has the screen drawn
// again; SIGWINCH has the picture drawn again. SIGPIPE is ignored so that a
// closed pipe shows up as a failed write.
void InstallSignalHandlers();

}  // namespace imglook
