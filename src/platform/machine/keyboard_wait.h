// The keyboard's waits for a key, each until a key, a signal or the time the
// screen wants drawing again (the caller brings the screen up to date first).
#pragma once

#include <string>

#include "platform/os/wait.h"

namespace imglook {

// PollKey's wait, after the screen: until a key, a signal or redrawAt
// (kNoDeadline: no drawing due).
std::string NextKey(WaitClock::time_point redrawAt);

// One wait of the failure prompt, which never ends the run: false when
// there is no terminal to wait at or it has gone, else true with the key, or
// with key empty after a signal or at redrawAt.
bool PromptKey(WaitClock::time_point redrawAt, std::string& key);

}  // namespace imglook
