// Whole runs inside the test process: the emulated screen, standard output
// collected in a string, keys from a pipe as redirected input.
#pragma once

#include <string>

#include "platform/machine/console.h"
#include "platform/screen/display_forms.h"

namespace imglook::test {

struct InProcessRun {
    int status = -1;
    std::string output;  // what standard output received
    TextScreen screen;   // the text screen at the end
};

// Runs the program with the given command tail; keys is standard input.
// utf8Terminal: the locale's characters are UTF-8, else 8-bit.
InProcessRun RunInProcess(const std::string& commandLine, const std::string& keys = "",
                          bool utf8Terminal = true);

// A fresh program whose console writes standard output into *output.
void StartConsoleOnly(std::string* output);

// Runs body as a run of its own; the exit status it ends with (0 when it returns).
int RunBody(void (*body)(), std::string* output);

// Runs body as a run at an interactive terminal that receives *screen; keys
// are what the user types.
int RunBodyAtTerminal(void (*body)(), const std::string& keys, std::string* screen,
                      DisplayForm form);

}  // namespace imglook::test
