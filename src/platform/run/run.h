// Starting a run: how it meets the process's streams and terminal, the
// start-up steps, and the exit status.
#pragma once

#include <string>
#include <string_view>

#include "platform/machine/mode_choice.h"
#include "platform/screen/display_forms.h"
#include "platform/screen/presenter_state.h"

namespace imglook {

struct RunSetup {
    std::string commandLine;                 // the command tail
    int keyboardFd = -1;                     // standard input
    bool keyboardIsTerminal = false;         // standard input is the terminal
    int terminalFd = -1;                     // the screen's terminal; -1 when there is none
    bool ownsTerminalFd = false;             // close terminalFd at the end
    std::string* terminalCapture = nullptr;  // in tests: what the terminal receives
    int stdoutFd = -1;                       // standard output, when it is not the screen
    std::string* stdoutCapture = nullptr;    // in tests: standard output collected here
    bool outputIsTerminal = false;           // standard output is the terminal
    bool screenIsKeyboard = false;           // the screen's terminal is the keyboard's
    int stderrFd = -1;
    bool errorsAreTerminal = false;               // standard error is a terminal
    DisplayForm displayForm = DisplayForm::Auto;  // IMGLOOK_DISPLAY
    ModeChoice modeChoice = ModeChoice::Header;   // IMGLOOK_MODE
    std::string snapshotPath;                     // IMGLOOK_SNAPSHOT
    CellSetting cellSetting;                      // IMGLOOK_CELL
    bool debug = false;                           // IMGLOOK_DEBUG=1
    std::string warnings;      // lines for standard error about the settings above
    bool utf8Terminal = true;  // the locale's characters are UTF-8
    TerminalEnvironment environment;
};

// The command tail that the PC would have passed: a blank, then the
// arguments joined by single blanks; empty without arguments.
std::string CommandLineOf(int argc, const char* const* argv);

// Whether the user's terminal takes text as UTF-8: the character set of the
// locale that LC_ALL, LC_CTYPE and LANG name, or, for one not installed here,
// whether its name says UTF-8.
bool LocaleIsUtf8();

// The setup of this process: its standard streams and controlling terminal.
RunSetup SetupOfProcess(int argc, const char* const* argv);

// Records the start-up state, runs entry, and returns the exit status of the
// end that the run came to.
int RunProgram(const RunSetup& setup, void (*entry)());

// The whole program: --help and --version, else a run of entry.
int Main(int argc, const char* const* argv, void (*entry)());

}  // namespace imglook
