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
// A burst of resizes is drawn once, when no further one has come for this long.
constexpr std::chrono::milliseconds kResizeSettle{50};

bool Drawing(const PresenterState& s) {
    return s.shownForm != DisplayForm::None && RunOutputs().terminal.Connected();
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
    if (ResizesSeen() != s.resizesSeen) {
        s.resizesSeen = ResizesSeen();
        s.resizedAt = LastResizeAt();
        s.resizePending = true;
    }
    const bool resized = s.resizePending && now - s.resizedAt >= kResizeSettle;
    if (resized) s.resizePending = false;
    const bool changed = TakeScreenChanged();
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
    if (!Drawing(s) || (s.resizePending && !pictureToo)) return;
    if (TakeGraphicsTextChanged() || pictureToo) DrawPicture(s, pictureToo);
}

WaitClock::time_point PresentationDue() {
    const PresenterState& s = Presenter();
    // Resizes at the text screen draw nothing; one that PresentScreen has not
    // seen yet ends the wait by its signal.
    if (!ModeFacts(CurrentVideoMode()).graphics || !s.resizePending) return kNoDeadline;
    return s.resizedAt + kResizeSettle;
}

}  // namespace imglook
