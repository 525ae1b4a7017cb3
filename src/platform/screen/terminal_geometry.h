// The terminal's size in cells and a cell's size in pixels, as the picture is
// fitted to them.
#pragma once

#include <sys/ioctl.h>

#include <utility>

#include "platform/screen/presenter_state.h"
#include "render/picture_box.h"

namespace imglook {

// The terminal's size in cells and, when it says, in pixels; 80x25 cells
// when it gives none.
winsize TerminalSize();

// A cell's pixels as TIOCGWINSZ gives them (0 where it gives no pixels).
std::pair<int, int> WindowCell(const winsize& size);

// The terminal's size in cells; a cell's pixels from IMGLOOK_CELL, else
// TIOCGWINSZ (the least it has given: KeptCell), else as last known (some
// terminals give no pixels for a moment while resizing), else from the
// query, else a known terminal's usual cell, else about 1:2.25; the largest
// graphic from the query. Keeps a cell size that TIOCGWINSZ gives as the one
// last known.
TerminalGeometry CurrentGeometry(PresenterState& s);

}  // namespace imglook
