// What the text screen keeps for a run: its cells and cursor, and whether it
// has been used.
#pragma once

#include "platform/machine/console.h"

namespace imglook {

struct ConsoleState {
    TextScreen screen;
    bool screenUsed = false;           // something was shown on the screen
    bool graphicsTextChanged = false;  // text written on the graphics screen since it was shown
};

// The run's text screen (kept by console.cpp).
ConsoleState& Console();

// A new run: a blank screen, unused.
void ResetConsole();

}  // namespace imglook
