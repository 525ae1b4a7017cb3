// Failure codes and their texts, the failure report, and the ways a run ends:
// RaiseFailure after a failed operation, EndRefused after a refused file,
// EndRun normally; each with its outcome's exit status (run_outcome.h). Each
// does its own part and throws RunEnded; the end sequence then runs where the
// run began (platform/session/run_end.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine/run_outcome.h"
#include "util/call_site.h"

namespace imglook {

// The numbers are the ones the catalogue knows them by; their texts are in
// failure.cpp's catalogue, keyed by these names.
enum class FailureCode : uint8_t {
    None = 0,
    IllegalFunctionCall = 5,
    OutOfMemory = 7,
    OutOfStringSpace = 14,
    DeviceTimeout = 24,
    DeviceFault = 25,
    OutOfPaper = 27,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    BadFileMode = 54,
    DeviceIOError = 57,
    BadRecordNumber = 63,
    BadFileName = 64,
    TooManyFiles = 67,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    DiskMediaError = 72,
    PathFileAccessError = 75,
    PathNotFound = 76,
};

// The catalogue text of a code; "Unprintable error" for a code without one.
std::string_view FailureText(uint8_t code);

// The report as written: a line end, the text, the module and the location,
// a line end.
std::string FailureReport(FailureCode code, CallSite site);

// How a run ended; thrown by the ways a run ends below and caught where the
// run began.
struct RunEnded {
    int status;
};

// The line for scripts and logs: "imglook: TEXT: NAME (REASON)", with the
// name as given (each character that the user's terminal takes as a control
// shown as '?', as a log may end up on it) and the system's reason for
// systemError; without the name when there is none, without the reason when
// systemError is 0.
std::string ErrorLine(FailureCode code, std::string_view name, int systemError, bool utf8Terminal);

// Reports the failure and ends the run with the failure's exit status; the end
// sequence lets a user at the terminal read it. systemError is the error number behind the
// failure, 0 when the system gave none. The failure's ErrorLine also goes to
// standard error; when that is the terminal, once the terminal is restored.
[[noreturn]] void RaiseFailure(FailureCode code, CallSite site, int systemError = 0);

// Keeps a note for standard error, written once the run has ended and the
// terminal is as it was found: "imglook: note: NAME TEXT", with the name as
// given (controls masked as in ErrorLine). An empty text adds nothing.
void NoteAfterRun(std::string_view text);

// Ends the run after the program has refused the file with text on the
// screen ("This is not a PCX file!"), with the outcome's exit status
// (NotPcxFile or CannotDisplay). A standard error that is not the terminal
// also gets the one line "imglook: TEXT: NAME (it WHY)", the text without its
// closing stop, the name as given and why the file was refused, when the run
// knows more than the text says (a note's text; empty for none); at the
// terminal the screen still shows the text, and why comes as a note.
[[noreturn]] void EndRefused(RunOutcome outcome, std::string_view text, std::string_view why = {});

// Ends the run normally, with the exit status of a picture shown.
[[noreturn]] void EndRun();

// Ends the run when the terminal or standard output has gone away, with the
// failure's exit status and the line "imglook: cannot write to standard
// output: NAME (the system's reason)" (or "to the terminal").
struct OutputGone;  // platform/os/output_channel.h
[[noreturn]] void EndAfterLostOutput(const OutputGone& gone);

}  // namespace imglook
