// What the failure module keeps for a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace imglook {

struct FailureState {
    uint8_t code = 0;           // the failure reported, 0 for none
    bool ending = false;        // the end sequence has begun
    std::string notesAfterRun;  // for standard error once the run has ended
};

// The run's failure state (kept by failure.cpp).
FailureState& Failures();

// A new run: no failure, no end begun.
void ResetFailures();

// Marks the end sequence begun; false when it had begun already.
bool BeginEnding();

// Whether a failure was reported in this run.
bool FailureRaised();

// The notes kept by NoteAfterRun, for standard error once the run has ended.
std::string_view NotesAfterRun();

}  // namespace imglook
