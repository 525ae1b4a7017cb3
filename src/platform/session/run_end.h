// A run from its entry to its end: the entry runs until one of the ways a run
// ends (platform/machine/failure.h) throws, then the end sequence closes down.
#pragma once

namespace imglook {

// Runs entry, then ends the run normally if it returns, and closes the run
// down: the file closed, the prompt after a failure at an interactive
// terminal, the text mode, the terminal's settings. Returns the exit status
// of the end the run came to (an end during the close-down wins).
int RunUntilItsEnd(void (*entry)());

}  // namespace imglook
