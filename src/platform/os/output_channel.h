// The process's output streams: the screen's terminal, standard output when it
// is not the screen, and standard error. Writes are collected and sent on flush.
#pragma once

#include <string>
#include <string_view>

namespace imglook {

// One output stream: a file descriptor, or a string in tests.
struct OutputChannel {
    int fd = -1;
    std::string* capture = nullptr;
    std::string pending;
    bool lost = false;  // a write failed; nothing more goes there

    bool Connected() const { return !lost && (fd >= 0 || capture != nullptr); }
};

struct Outputs {
    OutputChannel terminal;  // the screen's terminal
    OutputChannel redirect;  // standard output when it is not the screen
    OutputChannel errors;    // standard error, for what goes wrong beside the run
    // Lines for a standard error that is the terminal, where the screen would
    // cover them: written once the terminal is as it was found.
    std::string heldErrors;
};

// The run's output streams (kept by output_channel.cpp).
Outputs& RunOutputs();

// A new run: no stream connected, nothing held.
void ResetOutputs();

// Thrown when the terminal or standard output has gone: the run ends there,
// with the failure's exit status (platform/session/run_end.cpp).
struct OutputGone {
    bool standardOutput = false;  // standard output redirected, else the screen's terminal
    int error = 0;                // the failed write's error number, 0 for none
};

void ChannelWrite(OutputChannel& channel, std::string_view bytes);

// Sends what the channel holds. A write that fails marks the channel lost and
// ends the run (OutputGone); standard error's only loses its lines, so that
// the exit status still tells how the run ended.
void ChannelFlush(OutputChannel& channel);

// Sends everything written so far to the screen's terminal, standard output
// and standard error.
void FlushOutput();

// Holds a line for a standard error that is the terminal, written once the
// terminal is as it was found.
void HoldForTerminal(std::string_view line);

// A line for the user on standard error: written now where standard error is
// not the terminal, else held until the terminal is as it was found.
void TellUser(std::string_view line);

}  // namespace imglook
