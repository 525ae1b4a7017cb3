#include "platform/run/program.h"

#include "platform/machine/run_facts.h"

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

std::string_view CommandLine() {
    return Instance().commandLine;
}

const PcxHeader& ImageHeader() {
    return Instance().header;
}

void KeepImageHeader(const PcxHeader& header) {
    Instance().header = header;
}

ModeChoice ModeChoiceOfRun() {
    return Instance().modeChoice;
}

void ResetProgram() {
    ProgramState& p = Instance();
    p = ProgramState{};
    BlankScreen(p.screen);
}

}  // namespace imglook
