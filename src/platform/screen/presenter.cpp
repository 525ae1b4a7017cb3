#include "platform/screen/presenter.h"

#include <chrono>

#include "platform/machine/adapter.h"
#include "platform/machine/console_state.h"
#include "platform/os/output_channel.h"
#include "platform/os/signals.h"
#include "platform/os/terminal_settings.h"
#include "platform/screen/form_choice.h"
#include "platform/screen/known_terminals.h"
#include "platform/screen/picture_drawing.h"
#include "platform/screen/presenter_state.h"
#include "platform/screen/signal_screen.h"
#include "platform/screen/snapshot.h"
#include "platform/screen/text_screen_drawing.h"
#include "platform/screen/tmux_passthrough.h"
#include "render/terminal_colours.h"
#include "util/sequences.h"

namespace imglook {
namespace {

// In place of the picture on a terminal that takes no escape sequence.
constexpr std::string_view kNoPictureLine = "The picture cannot be shown on this terminal.\r\n";
// A burst of resizes is drawn once, when no further one has come for this
// long; the drawing is made when none has come for the shorter time, so that
// the redraw then only writes it.
constexpr std::chrono::milliseconds kResizeSettle{50};
constexpr std::chrono::milliseconds kResizePrepare{30};

bool Drawing(const PresenterState& s) {
    return s.shownForm != DisplayForm::None && RunOutputs().terminal.Connected();
}

// A picture for the resizes seen is still to be made ahead of the redraw;
// through tmux it keeps tmux's pace, drawn when it is due.
bool PreparationDue(const PresenterState& s) {
    return s.resizePending && Drawing(s) && !Session().escapesForbidden && !s.throughTmux &&
           s.prepared.resizes != s.resizesSeen;
}

// Takes note of the resizes that came; true once they have settled, when
// the picture is due at the new size.
bool TakeSettledResize(PresenterState& s, std::chrono::steady_clock::time_point now) {
    if (ResizesSeen() != s.resizesSeen) {
        s.resizesSeen = ResizesSeen();
        s.resizedAt = LastResizeAt();
        s.resizePending = true;
    }
    const bool settled = s.resizePending && now - s.resizedAt >= kResizeSettle;
    if (settled) s.resizePending = false;
    return settled;
}

}  // namespace

void PresentModeSwitch() {
    PresenterState& s = Presenter();
    OutputChannel& terminal = RunOutputs().terminal;
    s.snapshotTaken = false;
    if (ModeFacts(CurrentVideoMode()).graphics) {
        if (!s.formChosen) ChooseForm(s);
        if (Session().escapesForbidden && !s.noPictureTold) {
            // On a line of its own.
            if (Console().screen.column > 1) ChannelWrite(terminal, "\r\n");
            ChannelWrite(terminal, kNoPictureLine);
            s.noPictureTold = true;
        }
        if (Drawing(s) && !s.alternateScreen) {
            ChannelWrite(terminal, kEnterGraphics);
            ChannelWrite(terminal, BlackBackground(ChooseSymbolColours(s.environment, s.version)));
            ChannelWrite(terminal, kClearTerminal);
            s.alternateScreen = true;
        }
        s.resizesSeen = ResizesSeen();
        s.resizePending = false;
        s.prepared = {};
        KeepForSignal(s);
        return;
    }
    if (s.erasePending) {
        ChannelWrite(terminal,
                     s.throughTmux ? ErasedThroughTmux(s.shownForm) : FormRow(s.shownForm).erase);
    }
    s.erasePending = false;
    if (s.alternateScreen) ChannelWrite(terminal, kLeaveGraphics);
    s.alternateScreen = false;
    if (!Session().escapesForbidden) ChannelWrite(terminal, kClearTerminal);
    KeepForSignal(s);
}

void PresentScreen() {
    const bool continued = TakeContinued();
    if (!ModeFacts(CurrentVideoMode()).graphics) {
        if (continued && ScreenUsed() && !Session().escapesForbidden) {
            ChannelWrite(RunOutputs().terminal, TextScreenDrawing(Console().screen));
        }
        return;
    }
    PresenterState& s = Presenter();
    const auto now = std::chrono::steady_clock::now();
    const bool resized = TakeSettledResize(s, now);
    const bool changed = TakeScreenChanged();
    if (changed || continued) s.prepared = {};
    if (changed) {
        s.png.clear();
        s.sixelColours = {};
        TakeSnapshot(s);
    }
    const bool pictureToo = changed || resized || continued;
    // A terminal that takes no escape sequence gets the graphics screen's
    // text (a failure's report and prompt) as lines of text.
    if (Session().escapesForbidden) {
        if (TakeGraphicsTextChanged())
            ChannelWrite(RunOutputs().terminal, PlainLines(Console().screen));
        return;
    }
    if (!Drawing(s)) return;
    if (s.resizePending && !pictureToo) {
        if (PreparationDue(s) && now - s.resizedAt >= kResizePrepare) PreparePicture(s);
        return;
    }
    if (TakeGraphicsTextChanged() || pictureToo) DrawPicture(s, pictureToo);
}

WaitClock::time_point PresentationDue() {
    const PresenterState& s = Presenter();
    // Resizes at the text screen draw nothing; one that PresentScreen has not
    // seen yet ends the wait by its signal.
    if (!ModeFacts(CurrentVideoMode()).graphics || !s.resizePending) return kNoDeadline;
    return s.resizedAt + (PreparationDue(s) ? kResizePrepare : kResizeSettle);
}

}  // namespace imglook
