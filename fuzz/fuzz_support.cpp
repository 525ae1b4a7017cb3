/*
 * Runs the whole program inside the calling process, with a pipe as its keyboard and a string as
 * its output.
 */
#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "inspect/inspect_file.h"
#include "platform/run/run.h"

namespace imglook::fuzz {

int RunHeadless(const std::string& commandLine, const std::string& keys, ModeChoice modeChoice) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) std::abort();
    // Nothing reads the pipe yet, so keys must fit its buffer or this write blocks.
    if (!keys.empty() && write(pipeFds[1], keys.data(), keys.size()) < 0) std::abort();
    // With the write end closed, the run reads end of file after the last key instead of waiting.
    close(pipeFds[1]);
    std::string output;
    RunSetup setup;
    setup.commandLine = commandLine;
    setup.keyboardFd = pipeFds[0];
    setup.stdoutCapture = &output;
    setup.displayForm = DisplayForm::None;
    setup.modeChoice = modeChoice;
    const int status = RunProgram(setup, InspectFile);
    close(pipeFds[0]);
    return status;
}

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const std::string path = "/tmp/IMGLOOKFUZZ" + std::to_string(getpid());
        mkdir(path.c_str(), 0700);
        return path;
    }();
    return folder;
}

}  // namespace imglook::fuzz
