// How a run can end, each way with its own exit status: the one list that
// --help, the manual and the README give (a test holds them to it).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace imglook {

enum class RunOutcome : uint8_t { Shown, Failure, NotPcxFile, CannotDisplay, SnapshotNotWritten };

struct ExitStatusMeaning {
    RunOutcome outcome;
    int status;
    std::string_view meaning;
};
inline constexpr std::array<ExitStatusMeaning, 5> kExitStatuses{{
    {RunOutcome::Shown, 0,
     "the picture was shown, or standard input ended at the report's key wait"},
    {RunOutcome::Failure, 1,
     "a failure was reported, or the terminal or standard output could not be written"},
    {RunOutcome::NotPcxFile, 2, "the file is not a PCX file: \"This is not a PCX file!\""},
    {RunOutcome::CannotDisplay, 3,
     "the file cannot be shown in the chosen mode: \"This file can not be displayed.\""},
    {RunOutcome::SnapshotNotWritten, 4,
     "a snapshot was asked for (IMGLOOK_SNAPSHOT) and not written: it could not be, or the "
     "run ended before the picture"},
}};

// Each outcome once, each status once.
static_assert(
    [] {
        for (size_t i = 0; i < kExitStatuses.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (kExitStatuses[j].outcome == kExitStatuses[i].outcome ||
                    kExitStatuses[j].status == kExitStatuses[i].status) {
                    return false;
                }
            }
        }
        return true;
    }(),
    "kExitStatuses: each outcome and each status once");

constexpr int ExitStatusOf(RunOutcome outcome) {
    for (const ExitStatusMeaning& s : kExitStatuses) {
        if (s.outcome == outcome) return s.status;
    }
    return 1;
}

}  // namespace imglook
