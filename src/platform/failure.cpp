/*
 * Turns failure codes into their fixed texts and ends the run by throwing RunEnded with a status.
 * RaiseFailure stores the code in the shared program state and writes the report before it enters
 * EndSequence, which reads that code to decide whether to prompt. The other two ends enter the
 * same sequence directly, with status 0 or 1. The ending flag in that state lets the sequence run
 * once; a later end throws at once.
 */
#include "platform/failure.h"

#include <time.h>

#include <array>
#include <cstdio>
#include <utility>

#include "platform/adapter.h"
#include "platform/console.h"
#include "platform/file_access.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/terminal.h"

namespace imglook {
namespace {

constexpr std::string_view kModuleName = "IMGLOOK ";  // always written whole, 8 characters
constexpr std::string_view kPrompt = "Hit any key to return to system";
constexpr long kPromptPauseNs = 250'000'000;

constexpr std::array<std::pair<uint8_t, std::string_view>, 19> kCatalogue{{
    {5, "Illegal function call"},    {7, "Out of memory"},       {14, "Out of string space"},
    {24, "Device timeout"},          {25, "Device fault"},       {27, "Out of paper"},
    {52, "Bad file name or number"}, {53, "File not found"},     {54, "Bad file mode"},
    {57, "Device I/O error"},        {63, "Bad record number"},  {64, "Bad file name"},
    {67, "Too many files"},          {68, "Device unavailable"}, {70, "Permission denied"},
    {71, "Disk not ready"},          {72, "Disk-media error"},   {75, "Path/File access error"},
    {76, "Path not found"},
}};

void Pause(long nanoseconds) {
    // When a signal interrupts the sleep, nanosleep stores the unslept time in left, so the next
    // round sleeps only the rest. The argument must stay below one second, the range of the
    // nanosecond field.
    timespec left{0, nanoseconds};
    while (nanosleep(&left, &left) != 0) {
    }
}

// Closes the file, shows the prompt after a failure at an interactive
// terminal, puts the terminal back and ends the run.
[[noreturn]] void EndSequence(int status) {
    ProgramState& p = Program();
    // An end asked for while the steps below are running must not start them again.
    if (p.ending) throw RunEnded{status};
    p.ending = true;
    CloseFileQuietly();
    if (p.failureCode != 0 && p.startUp.inputIsConsole && p.startUp.outputIsConsole) {
        WriteDirect("\r\n");
        WriteDirect(kPrompt);
        FlushOutput();
        Pause(kPromptPauseNs);
        // Dropped after the pause and before the wait, so that keys typed earlier do not answer
        // the prompt.
        DiscardTypeAhead();
        AwaitPromptKey();
        WriteDirect("\r\n");
    }
    if (p.startUp.screenUsed && ModeFacts(p.adapter.mode).graphics) {
        SetVideoMode(VideoMode::Text80x25, CallSite::EndRestore);
    }
    FlushOutput();
    RestoreTerminal();
    // A failed snapshot turns even an end with status 0 into status 1.
    if (p.presenter.snapshotFailed) status = 1;
    throw RunEnded{status};
}

}  // namespace

std::string_view FailureText(uint8_t code) {
    for (const auto& [number, text] : kCatalogue) {
        if (number == code) return text;
    }
    return "Unprintable error";
}

std::string FailureReport(FailureCode code, CallSite site) {
    const FailureLocation at = LocationOf(site);
    // Nine characters, such as 0012:00AB, and the terminating zero.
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

void RaiseFailure(FailureCode code, CallSite site) {
    ProgramState& p = Program();
    // A failure during the ending neither replaces the stored code nor writes a second report.
    if (p.ending) throw RunEnded{1};
    p.failureCode = static_cast<uint8_t>(code);
    FlushOutput();
    WriteDirect(FailureReport(code, site));
    FlushOutput();
    EndSequence(1);
}

void EndRun() {
    EndSequence(0);
}

void EndAfterLostOutput() {
    EndSequence(1);
}

}  // namespace imglook
