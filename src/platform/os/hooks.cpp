#include "platform/os/hooks.h"

namespace imglook {
namespace {

// Set once at the run's start, before any signal handler can call them.
RunHooks gHooks;

void Call(void (*hook)()) {
    if (hook != nullptr) hook();
}

}  // namespace

void InstallRunHooks(const RunHooks& hooks) {
    gHooks = hooks;
}

void ModeSwitched() {
    Call(gHooks.modeSwitched);
}

void BeforeKeyWait() {
    Call(gHooks.beforeKeyWait);
}

WaitClock::time_point RedrawDue() {
    return gHooks.redrawDue != nullptr ? gHooks.redrawDue() : kNoDeadline;
}

void OutputLost() {
    Call(gHooks.outputLost);
}

void RestoreForSignal() {
    Call(gHooks.restoreForSignal);
}

void ResumeForSignal() {
    Call(gHooks.resumeForSignal);
}

}  // namespace imglook
