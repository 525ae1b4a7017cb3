// The two calls that go up from the signal handlers to the screen: a handler
// runs at any point of the run, so nothing above can call it down. The run
// installs them at its start; the layers below never include the ones above.
#pragma once

namespace imglook {

struct SignalHooks {
    // The screen put back as found (picture removed, normal screen, cursor
    // shown) and the snapshot's new file removed.
    void (*restore)() = nullptr;
    // After a stop: the screen taken back.
    void (*resume)() = nullptr;
};

// The hooks of the run; each may be null (a part tested on its own), and a
// null one does nothing.
void InstallSignalHooks(const SignalHooks& hooks);

// For the signal handlers: the installed hooks, called.
void RestoreForSignal();
void ResumeForSignal();

}  // namespace imglook
