// What the presenter keeps for a run: the form asked for and the one chosen,
// what the terminal said of itself, the resizes seen, the snapshot's progress
// and what stands on the terminal.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/cell_size.h"
#include "platform/screen/detection_record.h"
#include "platform/screen/display_forms.h"
#include "platform/screen/terminal_environment.h"
#include "render/colour_match.h"
#include "render/picture_box.h"
#include "render/sixel_palette.h"

namespace imglook {

// A redraw made while a burst of resizes settles, written once it has, when
// no other resize came and the terminal's size is still the one it was made for.
struct PreparedPicture {
    int resizes = -1;  // the resizes seen when it was made; -1: none made
    TerminalGeometry geometry;
    std::string bytes;  // the picture and its surround; the text over it comes at the redraw
    bool made = false;  // the form drew it, not its fallback
};

struct PresenterState {
    DisplayForm askedForm = DisplayForm::Auto;  // IMGLOOK_DISPLAY
    DisplayForm shownForm = DisplayForm::None;  // as chosen on the first graphics mode
    bool formChosen = false;
    TerminalEnvironment environment;
    // The screen is the keyboard's terminal, where the query's replies come:
    // only then is the terminal queried.
    bool screenIsKeyboard = false;
    int cellWidth = 0, cellHeight = 0;  // pixels, as last known; 0 when unknown
    CellSetting cellSetting;            // IMGLOOK_CELL
    std::pair<int, int> usualCell;      // a known terminal's usual cell; 0x0: none
    bool consoleHalfBlocks = true;      // the Linux console's font has the half blocks
    std::array<Rgb, 16> consoleColours = kVgaColours;  // the Linux console's colours
    int maxGraphicWidth = 0, maxGraphicHeight = 0;     // from the query; 0 when unknown
    int sixelRegisters = 0;                            // from the query; 0 when unknown
    std::string version;                              // the terminal's name and version, if it said
    int resizesSeen = 0;                              // SIGWINCH signals taken note of
    std::chrono::steady_clock::time_point resizedAt;  // when the last of them arrived
    bool resizePending = false;                       // the picture waits for the size to settle
    PreparedPicture prepared;
    std::string snapshotPath;  // IMGLOOK_SNAPSHOT; empty for none
    bool snapshotTaken = false;
    bool snapshotFailed = false;  // it could not be written, and the user was told
    bool snapshotWritten = false;
    bool noPictureTold = false;    // the line in place of the picture has been written
    bool alternateScreen = false;  // the terminal shows its alternate screen
    bool erasePending = false;     // a picture whose form has an erase stands on it
    // The graphics screen as a PNG, once the snapshot or a form has made it;
    // emptied when the screen changes.
    std::vector<uint8_t> png;
    DetectionRecord detection;  // for IMGLOOK_DEBUG
    // Inside tmux: the picture goes through tmux's passthrough to the
    // terminal outside, at the pane's place there (row, column).
    bool throughTmux = false;
    std::pair<int, int> paneOrigin;
    // The symbols' matching of the terminal's colours, from one drawing to
    // the next.
    KeptCellMatch cellMatch;
    // The picture's sixel colours, as the PNG: emptied when the screen
    // changes.
    KeptSixelColours sixelColours;
};

// The run's presenter (kept by presenter_state.cpp).
PresenterState& Presenter();

// A new run: nothing asked, chosen or shown.
void ResetPresenter();

}  // namespace imglook
