// The waits for a key, each after the screen is brought up to date: PollKey
// (declared in platform/machine/keyboard.h, for the logic) and the failure
// prompt's.
#pragma once

namespace imglook {

// Waits for one key without ending the run at the end of input; for the
// failure prompt.
void AwaitPromptKey();

}  // namespace imglook
