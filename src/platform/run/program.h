// Everything the program keeps for the length of a run, in one record that a
// new run starts afresh.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>

// The one include from above the platform: the header is a plain record that
// the run keeps, and the platform does nothing with it but hold it.
#include "pcx/pcx_header.h"
#include "platform/machine/adapter.h"
#include "platform/machine/console.h"
#include "platform/machine/file_access.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mode_choice.h"
#include "platform/screen/presenter.h"
#include "platform/os/replace_file.h"
#include "platform/os/terminal.h"

namespace imglook {

// What the run found at start-up and puts back at its end.
struct StartUpState {
    bool inputIsConsole = false;    // standard input is the terminal
    bool outputIsConsole = false;   // standard output is the terminal
    bool errorsAreConsole = false;  // standard error is a terminal
    bool screenUsed = false;        // something was shown on the screen
    bool termiosSaved = false;
    termios terminalSettings{};
    termios rawSettings{};     // the keyboard's settings while the run goes on
    bool utf8Terminal = true;  // the user's terminal takes text as UTF-8 (by the locale)
};

struct ProgramState {
    std::string commandLine;  // the command tail, as the process received it
    PcxHeader header;
    StartUpState startUp;
    uint8_t failureCode = 0;
    ModeChoice modeChoice = ModeChoice::Header;  // IMGLOOK_MODE
    bool ending = false;                         // the end sequence has begun

    TextScreen screen;
    OutputChannel terminal;  // the screen's terminal
    OutputChannel redirect;  // standard output when it is not the screen
    OutputChannel errors;    // standard error, for what goes wrong beside the run
    Keyboard keyboard;
    BinaryFile file;
    FileIdentity openedFile;  // the last file opened, which a snapshot never replaces
    PartialFile partialFile;  // a snapshot being written
    // Lines for a standard error that is the terminal, where the picture would
    // cover them: written once the terminal is as it was found.
    std::string heldErrors;
    DisplayAdapter adapter;
    PresenterState presenter;
};

ProgramState& Program();

// Starts a new run: every record back to its state before start-up.
void ResetProgram();

}  // namespace imglook
