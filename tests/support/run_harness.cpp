/*
 * Runs the program, or a single function in its place, within the calling process. Each helper
 * that makes a run fills a pipe with the keys, describes the run in a RunSetup, and closes the
 * pipe when RunProgram returns. Output goes into strings of the caller, which must outlive the
 * run.
 */
#include "support/run_harness.h"

#include <unistd.h>

#include <stdexcept>

#include "inspect/inspect_file.h"
#include "platform/os/output_channel.h"
#include "platform/run/program.h"
#include "platform/run/run.h"

namespace imglook::test {
namespace {

int KeysPipe(const std::string& keys) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // Nobody reads yet, so the keys must fit the pipe's buffer or this write would block.
    if (!keys.empty() &&
        write(fds[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("cannot write keys");
    }
    // Closing the write end gives the reader end of file after the last key.
    close(fds[1]);
    return fds[0];
}

RunSetup CaptureSetup(const std::string& commandLine, int keyboardFd, std::string* output) {
    RunSetup setup;
    setup.commandLine = commandLine;
    setup.keyboardFd = keyboardFd;
    setup.stdoutCapture = output;
    return setup;
}

}  // namespace

InProcessRun RunInProcess(const std::string& commandLine, const std::string& keys,
                          bool utf8Terminal) {
    InProcessRun run;
    const int keyboard = KeysPipe(keys);
    RunSetup setup = CaptureSetup(commandLine, keyboard, &run.output);
    setup.utf8Terminal = utf8Terminal;
    run.status = RunProgram(setup, InspectFile);
    close(keyboard);
    // Taken only after the run, so it shows the final screen.
    run.screen = Console().screen;
    return run;
}

void StartConsoleOnly(std::string* output) {
    ResetProgram();
    RunOutputs().redirect.capture = output;
}

int RunBody(void (*body)(), std::string* output) {
    const int keyboard = KeysPipe("");
    const int status = RunProgram(CaptureSetup("", keyboard, output), body);
    close(keyboard);
    return status;
}

int RunBodyAtTerminal(void (*body)(), const std::string& keys, std::string* screen,
                      DisplayForm form) {
    const int keyboard = KeysPipe(keys);
    RunSetup setup;
    setup.keyboardFd = keyboard;
    // The keyboard is really a pipe; these flags make the setup describe it as a terminal.
    setup.keyboardIsTerminal = true;
    setup.outputIsTerminal = true;
    setup.screenIsKeyboard = true;
    setup.terminalCapture = screen;
    setup.displayForm = form;
    const int status = RunProgram(setup, body);
    close(keyboard);
    return status;
}

}  // namespace imglook::test
