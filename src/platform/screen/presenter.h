// Shows the emulated graphics screen: on the terminal's alternate screen, and
// as a PNG snapshot when one is asked for.
//
// Where the picture is drawn: not where the decoder stores into video memory,
// but when the next key wait starts (PollKey and the failure prompt call
// PresentScreen), so a whole picture goes out at once, and again on a resize.
// The first switch to a graphics mode (SetVideoMode -> the mode-switched hook)
// chooses the form and may query the terminal for up to half a second first.
// See docs/DESIGN.md.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/wait.h"
#include "platform/screen/cell_size.h"
#include "platform/screen/display_forms.h"
#include "platform/screen/terminal_environment.h"
#include "render/colour_match.h"

namespace imglook {

struct PresenterState {
    DisplayForm form = DisplayForm::Auto;   // as asked for
    DisplayForm shown = DisplayForm::None;  // as chosen on the first graphics mode
    bool chosen = false;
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
    std::string version;                              // the terminal's name and version, if it said
    int resizesSeen = 0;                              // SIGWINCH signals taken note of
    std::chrono::steady_clock::time_point resizedAt;  // when the last of them arrived
    bool resizePending = false;                       // the picture waits for the size to settle
    std::string snapshotPath;                         // IMGLOOK_SNAPSHOT; empty for none
    bool snapshotTaken = false;
    bool snapshotFailed = false;  // it could not be written, and the user was told
    bool snapshotWritten = false;
    bool noPictureTold = false;    // the line in place of the picture has been written
    bool alternateScreen = false;  // the terminal shows its alternate screen
    bool erasePending = false;     // a picture whose form has an erase stands on it
    // The graphics screen as a PNG, once the snapshot or a form has made it;
    // emptied when the screen changes.
    std::vector<uint8_t> png;
};

// The run's presenter (kept with the run's state).
PresenterState& Presenter();

// The adapter has switched modes: a graphics mode takes the terminal's
// alternate screen with the cursor hidden, the text mode gives it back and
// shows a blank normal screen.
void PresentModeSwitch();

// Brings the terminal up to date with the graphics screen, if it changed, and
// writes the snapshot once the picture is complete. Called before key waits.
void PresentScreen();

// When PresentScreen wants calling again without a key: once a burst of
// resizes has settled, 50 ms after the last SIGWINCH arrived. kNoDeadline
// when nothing waits.
WaitClock::time_point PresentationDue();

// Leaves the alternate screen and shows the cursor, if needed; safe in a
// signal handler.
void LeaveGraphicsForSignal();

// After a stop: takes the alternate screen back if the picture was on it, and
// has the current screen, text or picture, drawn again at the next key wait;
// safe in a signal handler.
void ResumeScreenForSignal();

// A new run: nothing kept for the signal handlers.
void ForgetScreenForSignal();

}  // namespace imglook
