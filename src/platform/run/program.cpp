#include "platform/run/program.h"

#include "platform/os/hooks.h"
#include "platform/os/replace_file.h"

namespace imglook {
namespace {

ProgramState& Instance() {
    static ProgramState state;
    return state;
}

void RestoreScreenForSignal() {
    LeaveGraphicsForSignal();
    RemovePartialFileForSignal();
}

constexpr RunHooks kRunHooks{
    .modeSwitched = PresentModeSwitch,
    .beforeKeyWait = PresentScreen,
    .redrawDue = PresentationDue,
    .outputLost = EndAfterLostOutput,
    .restoreForSignal = RestoreScreenForSignal,
    .resumeForSignal = ResumeScreenForSignal,
};

}  // namespace

ProgramState& Program() {
    return Instance();
}

RunFacts& Facts() {
    return Instance().facts;
}
TerminalSession& Session() {
    return Instance().session;
}
Outputs& RunOutputs() {
    return Instance().outputs;
}
ConsoleState& Console() {
    return Instance().console;
}
KeyboardState& Keyboard() {
    return Instance().keyboard;
}
BinaryFile& TheFile() {
    return Instance().file;
}
FileIdentity& OpenedFile() {
    return Instance().openedFile;
}
DisplayAdapter& Adapter() {
    return Instance().adapter;
}
FailureState& Failures() {
    return Instance().failure;
}
PresenterState& Presenter() {
    return Instance().presenter;
}

void ResetProgram() {
    ProgramState& p = Instance();
    p = ProgramState{};
    BlankScreen(p.console.screen);
    ForgetSavedSettings();
    ForgetScreenForSignal();
    InstallRunHooks(kRunHooks);
}

}  // namespace imglook
