#include "platform/session/run_end.h"

#include <time.h>

#include <cerrno>
#include <new>
#include <string_view>

#include "platform/machine/adapter.h"
#include "platform/machine/console.h"
#include "platform/machine/failure.h"
#include "platform/machine/failure_state.h"
#include "platform/machine/file_access.h"
#include "platform/machine/keyboard.h"
#include "platform/os/output_channel.h"
#include "platform/os/terminal_settings.h"
#include "platform/session/key_waits.h"

namespace imglook {
namespace {

constexpr std::string_view kPrompt = "Hit any key to return to system";
constexpr long kPromptPauseNs = 250'000'000;

void Pause(long nanoseconds) {
    timespec left{0, nanoseconds};
    while (nanosleep(&left, &left) != 0) {
    }
}

// Runs body and returns the exit status of the end it came to, or status
// when it returns: an allocation that fails is reported as CallSite::Memory,
// and a lost terminal or standard output ends the run with its line.
template <typename Body>
int UntilEnded(Body body, int status) {
    try {
        try {
            body();
        } catch (const std::bad_alloc&) {
            RaiseFailure(FailureCode::OutOfMemory, CallSite::Memory, ENOMEM);
        } catch (const OutputGone& gone) {
            EndAfterLostOutput(gone);
        }
    } catch (const RunEnded& ended) {
        return ended.status;
    }
    return status;
}

// Closes the file, shows the prompt after a failure at an interactive
// terminal, and puts the text mode and the terminal back.
void CloseDown() {
    CloseFileQuietly();
    const TerminalSession& session = Session();
    if (FailureRaised() && session.keyboardIsTerminal && session.outputIsTerminal) {
        WriteDirect("\r\n");
        WriteDirect(kPrompt);
        FlushOutput();
        Pause(kPromptPauseNs);
        DiscardTypeAhead();
        AwaitPromptKey();
        WriteDirect("\r\n");
    }
    if (ScreenUsed() && ModeFacts(CurrentVideoMode()).graphics) {
        SetVideoMode(VideoMode::Text80x25);
    }
    FlushOutput();
    RestoreTerminal();
}

}  // namespace

int RunUntilItsEnd(void (*entry)()) {
    const int status = UntilEnded(
        [entry] {
            entry();
            EndRun();
        },
        0);
    if (!BeginEnding()) return status;
    return UntilEnded(CloseDown, status);
}

}  // namespace imglook
