// Everything the program keeps for the length of a run: the state of each
// module, composed in one record that a new run starts afresh. Each module
// reaches its own part through its accessor and owns it; none writes
// another's.
#pragma once

#include "platform/machine/adapter_state.h"
#include "platform/machine/console.h"
#include "platform/machine/failure.h"
#include "platform/machine/file_access.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/run_facts.h"
#include "platform/os/output_channel.h"
#include "platform/os/terminal_settings.h"
#include "platform/screen/presenter.h"

namespace imglook {

struct ProgramState {
    RunFacts facts;
    TerminalSession session;
    Outputs outputs;
    ConsoleState console;
    KeyboardState keyboard;
    BinaryFile file;
    FileIdentity openedFile;
    DisplayAdapter adapter;
    FailureState failure;
    PresenterState presenter;
};

ProgramState& Program();

// Starts a new run: every module back to its state before start-up, and the
// hooks by which the lower layers call the screen and the run installed.
void ResetProgram();

}  // namespace imglook
