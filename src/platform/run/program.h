// A new run: every module's state back to its start. Each module keeps its
// own state and its accessor in its own file; the headers below give them to
// the run, and to the tests.
#pragma once

#include "platform/machine/adapter_state.h"
#include "platform/machine/console_state.h"
#include "platform/machine/failure_state.h"
#include "platform/machine/file_state.h"
#include "platform/machine/keyboard_state.h"
#include "platform/machine/run_facts_state.h"
#include "platform/os/output_channel.h"
#include "platform/os/terminal_settings.h"
#include "platform/screen/presenter_state.h"

namespace imglook {

// Starts a new run: every module back to its state before start-up, and the
// hooks by which the signal handlers call the screen installed.
void ResetProgram();

}  // namespace imglook
