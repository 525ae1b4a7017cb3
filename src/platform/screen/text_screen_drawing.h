// The text screen as the terminal shows it: drawn afresh after a stop, or as
// plain lines for a terminal that takes no escape sequence.
#pragma once

#include <string>

#include "platform/machine/console.h"

namespace imglook {

// The lines of the screen that hold text, each ended, for a terminal that
// takes no escape sequence.
std::string PlainLines(const TextScreen& screen);

// The text screen as it stands, drawn afresh on the terminal's normal screen.
std::string TextScreenDrawing(const TextScreen& screen);

}  // namespace imglook
