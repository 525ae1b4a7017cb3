// The calls that go up from the platform's lower layers to the screen and the
// run, passed in as one table that the run installs at its start: the layers
// below never include the ones above.
#pragma once

#include "platform/os/wait.h"

namespace imglook {

struct RunHooks {
    // The adapter has switched modes: the terminal's screen follows.
    void (*modeSwitched)() = nullptr;
    // A key wait is about to begin: the terminal is brought up to date.
    void (*beforeKeyWait)() = nullptr;
    // When the screen wants drawing again though no key comes (a resize
    // settled): the key wait ends then. kNoDeadline when it does not.
    WaitClock::time_point (*redrawDue)() = nullptr;
    // The terminal or standard output has gone: the run ends. Does not return.
    void (*outputLost)() = nullptr;
    // In a signal handler: the screen put back as found (picture removed,
    // normal screen, cursor shown) and the snapshot's new file removed.
    void (*restoreForSignal)() = nullptr;
    // In a signal handler, after a stop: the screen taken back.
    void (*resumeForSignal)() = nullptr;
};

// The hooks of the run; each may be null (a part tested on its own), and a
// null one does nothing.
void InstallRunHooks(const RunHooks& hooks);

void ModeSwitched();
void BeforeKeyWait();
WaitClock::time_point RedrawDue();
void OutputLost();
void RestoreForSignal();
void ResumeForSignal();

}  // namespace imglook
