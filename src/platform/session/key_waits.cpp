/*
 * Presents the screen and flushes the output before each wait for a key.
 */
#include "platform/session/key_waits.h"

#include <string>

#include "platform/machine/keyboard.h"
#include "platform/machine/keyboard_wait.h"
#include "platform/os/output_channel.h"
#include "platform/screen/presenter.h"

namespace imglook {

std::string PollKey() {
    PresentScreen();
    FlushOutput();
    return NextKey(PresentationDue());
}

void AwaitPromptKey() {
    std::string key;
    do {
        PresentScreen();
        FlushOutput();
        // False ends the wait without a key; true with an empty key goes round to present again.
        if (!PromptKey(PresentationDue(), key)) return;
    } while (key.empty());
}

}  // namespace imglook
