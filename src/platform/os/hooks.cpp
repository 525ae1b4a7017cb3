#include "platform/os/hooks.h"

namespace imglook {
namespace {

// Set once at the run's start, before any signal handler can call them.
SignalHooks gHooks;

void Call(void (*hook)()) {
    if (hook != nullptr) hook();
}

}  // namespace

void InstallSignalHooks(const SignalHooks& hooks) {
    gHooks = hooks;
}

void RestoreForSignal() {
    Call(gHooks.restore);
}

void ResumeForSignal() {
    Call(gHooks.resume);
}

}  // namespace imglook
