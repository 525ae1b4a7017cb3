/*
 * Holds the one ProgramState, built on first use, and resets it in place, so references to it stay
 * valid.
 */
#include "platform/program.h"

namespace imglook {
namespace {

ProgramState& Instance() {
    static ProgramState state;
    return state;
}

}  // namespace

ProgramState& Program() {
    return Instance();
}

void ResetProgram() {
    ProgramState& p = Instance();
    p = ProgramState{};
    for (auto& row : p.screen.cells) row.fill(' ');
}

}  // namespace imglook
