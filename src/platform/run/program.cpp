/*
 * Puts the run's modules back to their start in one fixed sequence, and names the two functions
 * that signal handling calls for the screen.
 */
#include "platform/run/program.h"

#include "platform/os/hooks.h"
#include "platform/os/replace_file.h"
#include "platform/screen/signal_screen.h"

namespace imglook {
namespace {

void RestoreScreenForSignal() {
    LeaveGraphicsForSignal();
    RemovePartialFileForSignal();
}

constexpr SignalHooks kSignalHooks{
    .restore = RestoreScreenForSignal,
    .resume = ResumeScreenForSignal,
};

}  // namespace

void ResetProgram() {
    ResetFacts();
    ResetSession();
    ResetOutputs();
    ResetConsole();
    ResetKeyboard();
    ResetFileState();
    ResetAdapter();
    ResetFailures();
    ResetPresenter();
    ForgetSavedSettings();
    ForgetScreenForSignal();
    // Comes last, so the hooks are installed over state that is already reset.
    InstallSignalHooks(kSignalHooks);
}

}  // namespace imglook
