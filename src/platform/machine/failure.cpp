#include "platform/machine/failure.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>

#include "platform/machine/adapter.h"
#include "platform/machine/console.h"
#include "platform/machine/file_access.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/run_facts.h"
#include "platform/os/output_channel.h"
#include "platform/os/terminal_settings.h"
#include "util/utf8.h"

namespace imglook {
namespace {

constexpr std::string_view kModuleName = "IMGLOOK ";  // always written whole, 8 characters
constexpr std::string_view kPrompt = "Hit any key to return to system";
constexpr long kPromptPauseNs = 250'000'000;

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

// The name as given: the command tail without its leading blanks.
std::string_view GivenName() {
    std::string_view name = CommandLine();
    name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
    return name;
}

void Pause(long nanoseconds) {
    timespec left{0, nanoseconds};
    while (nanosleep(&left, &left) != 0) {
    }
}

// Closes the file, shows the prompt after a failure at an interactive
// terminal, puts the terminal back and ends the run.
[[noreturn]] void EndSequence(int status) {
    FailureState& f = Failures();
    if (f.ending) throw RunEnded{status};
    f.ending = true;
    CloseFileQuietly();
    const TerminalSession& session = Session();
    if (f.code != 0 && session.keyboardIsTerminal && session.outputIsTerminal) {
        WriteDirect("\r\n");
        WriteDirect(kPrompt);
        FlushOutput();
        Pause(kPromptPauseNs);
        DiscardTypeAhead();
        AwaitPromptKey();
        WriteDirect("\r\n");
    }
    if (ScreenUsed() && ModeFacts(CurrentVideoMode()).graphics) {
        SetVideoMode(VideoMode::Text80x25);
    }
    FlushOutput();
    RestoreTerminal();
    throw RunEnded{status};
}

}  // namespace

std::string_view FailureText(uint8_t code) {
    for (const CatalogueEntry& entry : kCatalogue) {
        if (static_cast<uint8_t>(entry.code) == code) return entry.text;
    }
    return "Unprintable error";
}

std::string FailureReport(FailureCode code, CallSite site) {
    const FailureLocation at = LocationOf(site);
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
    if (f.ending) throw RunEnded{status};
    f.code = static_cast<uint8_t>(code);
    FlushOutput();
    WriteDirect(FailureReport(code, site));
    FlushOutput();
    TellUser(ErrorLine(code, GivenName(), systemError, Session().utf8Terminal));
    EndSequence(status);
}

void EndRefused(RunOutcome outcome, std::string_view text) {
    if (!Session().errorsAreTerminal && !Failures().ending) {
        if (text.ends_with('.') || text.ends_with('!')) text.remove_suffix(1);
        TellUser("imglook: " + std::string(text) + ": " +
                 PrintableText(GivenName(), Session().utf8Terminal) + "\n");
    }
    EndSequence(ExitStatusOf(outcome));
}

void NoteAfterRun(std::string_view text) {
    if (text.empty()) return;
    std::string_view name = CommandLine();
    name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
    std::string& notes = RunOutputs().notesAfterRun;
    notes += "imglook: note: " + PrintableText(name, Session().utf8Terminal) + ' ';
    notes += text;
    notes += '\n';
}

void EndRun() {
    EndSequence(ExitStatusOf(RunOutcome::Shown));
}

void EndAfterLostOutput() {
    EndSequence(ExitStatusOf(RunOutcome::Failure));
}

}  // namespace imglook
