/*
 * Words the failure messages and ends the run by throwing RunEnded with the exit status of its
 * outcome. A failure is recorded, reported on the text screen and then told to the user in one
 * plain line; a refusal or lost output skips the screen report. The state behind Failures carries
 * the code, the notes to show after the run and the ending flag. Once BeginEnding has set that
 * flag, RaiseFailure and EndRefused keep their direct messages back and only throw.
 */
#include "platform/machine/failure.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>

#include "platform/machine/console.h"
#include "platform/machine/failure_state.h"
#include "platform/machine/run_facts.h"
#include "platform/os/output_channel.h"
#include "platform/os/terminal_settings.h"
#include "util/utf8.h"

namespace imglook {
namespace {

constexpr std::string_view kModuleName = "IMGLOOK ";  // always written whole, 8 characters

struct CatalogueEntry {
    FailureCode code;
    std::string_view text;
};

// The text of every code but None; the numbers are the enumerators' own.
constexpr std::array<CatalogueEntry, 19> kCatalogue{{
    {FailureCode::IllegalFunctionCall, "Illegal function call"},
    {FailureCode::OutOfMemory, "Out of memory"},
    {FailureCode::OutOfStringSpace, "Out of string space"},
    {FailureCode::DeviceTimeout, "Device timeout"},
    {FailureCode::DeviceFault, "Device fault"},
    {FailureCode::OutOfPaper, "Out of paper"},
    {FailureCode::BadFileNameOrNumber, "Bad file name or number"},
    {FailureCode::FileNotFound, "File not found"},
    {FailureCode::BadFileMode, "Bad file mode"},
    {FailureCode::DeviceIOError, "Device I/O error"},
    {FailureCode::BadRecordNumber, "Bad record number"},
    {FailureCode::BadFileName, "Bad file name"},
    {FailureCode::TooManyFiles, "Too many files"},
    {FailureCode::DeviceUnavailable, "Device unavailable"},
    {FailureCode::PermissionDenied, "Permission denied"},
    {FailureCode::DiskNotReady, "Disk not ready"},
    {FailureCode::DiskMediaError, "Disk-media error"},
    {FailureCode::PathFileAccessError, "Path/File access error"},
    {FailureCode::PathNotFound, "Path not found"},
}};

// C++ cannot list an enum's members, so this checks what it can: no code twice,
// None never, every text given.
static_assert(
    [] {
        for (size_t i = 0; i < kCatalogue.size(); ++i) {
            if (kCatalogue[i].code == FailureCode::None || kCatalogue[i].text.empty()) return false;
            for (size_t j = 0; j < i; ++j) {
                if (kCatalogue[j].code == kCatalogue[i].code) return false;
            }
        }
        return true;
    }(),
    "kCatalogue: each failure code once, with a text");

// What a key wait reads, named in its failure's line in place of the file.
constexpr std::string_view kStandardInput = "standard input";

// The name as given: the command tail without its leading blanks.
std::string_view GivenName() {
    std::string_view name = CommandLine();
    // For a tail that is empty or all blanks the search gives npos; the min turns that into the
    // full size, so the name is empty instead of remove_prefix running past the end.
    name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
    return name;
}

}  // namespace

FailureState& Failures() {
    static FailureState state;
    return state;
}

void ResetFailures() {
    Failures() = FailureState{};
}

std::string_view FailureText(uint8_t code) {
    for (const CatalogueEntry& entry : kCatalogue) {
        if (static_cast<uint8_t>(entry.code) == code) return entry.text;
    }
    // Reached for a number outside the catalogue, such as 0 or 6.
    return "Unprintable error";
}

std::string FailureReport(FailureCode code, CallSite site) {
    const FailureLocation at = LocationOf(site);
    // Two groups of four hex digits, the colon and the terminating zero make 10.
    std::array<char, 10> location{};
    std::snprintf(location.data(), location.size(), "%04X:%04X", at.segment, at.offset);
    std::string report = "\r\n";
    report += FailureText(static_cast<uint8_t>(code));
    report += " in ";
    report += "module ";
    report += kModuleName;
    report += " at address ";
    report += location.data();
    report += "\r\n";
    return report;
}

// FileNotFound with the name a.gif and system error 0 gives "imglook: File not found: a.gif" and a
// line feed. An empty name or a zero error number leaves out its part with the punctuation.
std::string ErrorLine(FailureCode code, std::string_view name, int systemError, bool utf8Terminal) {
    std::string line = "imglook: ";
    line += FailureText(static_cast<uint8_t>(code));
    if (!name.empty()) {
        line += ": ";
        line += PrintableText(name, utf8Terminal);
    }
    if (systemError != 0) {
        line += " (";
        line += std::strerror(systemError);
        line += ')';
    }
    line += '\n';
    return line;
}

void RaiseFailure(FailureCode code, CallSite site, int systemError) {
    FailureState& f = Failures();
    const int status = ExitStatusOf(RunOutcome::Failure);
    // While the run is ending, a further failure must not replace the first code or add a second
    // report.
    if (f.ending) throw RunEnded{status};
    f.code = static_cast<uint8_t>(code);
    // What was printed before the failure goes out ahead of the report, and the report ahead of
    // the line for the user.
    FlushOutput();
    WriteDirect(FailureReport(code, site));
    FlushOutput();
    // A failed key read has nothing to do with the file on the command line, so the line names the
    // input instead.
    const std::string_view name = site == CallSite::KeyboardRead ? kStandardInput : GivenName();
    TellUser(ErrorLine(code, name, systemError, Session().utf8Terminal));
    throw RunEnded{status};
}

void EndRefused(RunOutcome outcome, std::string_view text, std::string_view why) {
    // When errors go to the terminal, only the reason is kept, as a note for after the run.
    // Otherwise the line is told at once.
    if (Session().errorsAreTerminal) {
        NoteAfterRun(why);
    } else if (!Failures().ending) {
        // The closing mark goes because the name follows: "Not a picture." with the name a.gif and
        // the reason "is empty" becomes "imglook: Not a picture: a.gif (it is empty)".
        if (text.ends_with('.') || text.ends_with('!')) text.remove_suffix(1);
        std::string line = "imglook: " + std::string(text) + ": " +
                           PrintableText(GivenName(), Session().utf8Terminal);
        if (!why.empty()) line += " (it " + std::string(why) + ")";
        TellUser(line + "\n");
    }
    throw RunEnded{ExitStatusOf(outcome)};
}

void NoteAfterRun(std::string_view text) {
    // Callers may pass an empty reason; it leaves no note.
    if (text.empty()) return;
    std::string_view name = CommandLine();
    name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
    // Notes are appended, one line each, and stay in order until ResetFailures.
    std::string& notes = Failures().notesAfterRun;
    notes += "imglook: note: " + PrintableText(name, Session().utf8Terminal) + ' ';
    notes += text;
    notes += '\n';
}

void EndRun() {
    throw RunEnded{ExitStatusOf(RunOutcome::Shown)};
}

// Sends its message through TellUser alone, since a report on the text screen would need the
// output that was just lost. It records no failure code, so FailureRaised does not answer for this
// end.
void EndAfterLostOutput(const OutputGone& gone) {
    std::string line = "imglook: cannot write to ";
    line += gone.standardOutput ? "standard output" : "the terminal";
    line += ": " + PrintableText(GivenName(), Session().utf8Terminal);
    if (gone.error != 0) line += " (" + std::string(std::strerror(gone.error)) + ")";
    TellUser(line + '\n');
    throw RunEnded{ExitStatusOf(RunOutcome::Failure)};
}

// True for the first caller only, who then carries out the ending; the flag stays set until
// ResetFailures.
bool BeginEnding() {
    FailureState& f = Failures();
    if (f.ending) return false;
    f.ending = true;
    return true;
}

bool FailureRaised() {
    return Failures().code != 0;
}

// The view points into the kept string, so a further NoteAfterRun or a ResetFailures may
// invalidate it.
std::string_view NotesAfterRun() {
    return Failures().notesAfterRun;
}

}  // namespace imglook
