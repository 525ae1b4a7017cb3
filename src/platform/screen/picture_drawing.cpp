#include "platform/screen/picture_drawing.h"

#include <poll.h>
#include <termios.h>

#include <cstdint>

#include "platform/machine/adapter_state.h"
#include "platform/machine/console_state.h"
#include "platform/os/libraries.h"
#include "platform/os/output_channel.h"
#include "platform/os/terminal_settings.h"
#include "platform/screen/known_terminals.h"
#include "platform/screen/linux_console.h"
#include "platform/screen/screen_picture.h"
#include "platform/screen/signal_screen.h"
#include "platform/screen/terminal_geometry.h"
#include "platform/screen/tmux_passthrough.h"
#include "render/picture_box.h"
#include "render/terminal_colours.h"
#include "util/sequences.h"

namespace imglook {
namespace {

// The text over the picture: bright white on black.
constexpr std::string_view kTextColours = "\x1b[0;97;40m";
// Above this many cells the surround is left to the erase (terminals without
// background-colour erase are never that large); it keeps the bytes bounded.
constexpr int64_t kMostPaintedCells = 1 << 20;

// The glyphs the terminal shows: spaces alone where it does not take UTF-8
// (every block symbol's bytes hold a C1 control there), the half blocks at
// the Linux console where its font has them (else spaces), else the quadrant
// symbols.
SymbolGlyphs TerminalGlyphs(const PresenterState& s) {
    if (!Session().utf8Terminal) return SymbolGlyphs::Spaces;
    if (!LinuxConsole(s.environment)) return SymbolGlyphs::Quadrants;
    return s.consoleHalfBlocks ? SymbolGlyphs::Halves : SymbolGlyphs::Spaces;
}

// Black spaces on every cell around the box (and within it, for a form whose
// picture only partly covers its last column and row): an erase alone leaves
// them in the terminal's own background where it has no background-colour
// erase.
std::string BlackSurround(const TerminalGeometry& g, const PictureBox& box, bool boxToo) {
    std::string out;
    if (int64_t{g.columns} * g.rows > kMostPaintedCells) return out;
    const std::string line(static_cast<size_t>(g.columns), ' ');
    const auto spaces = [&](int row, int column, int count) {
        if (count <= 0) return;
        out += CursorTo(row, column);
        out.append(line, 0, static_cast<size_t>(count));
    };
    for (int row = 0; row < g.rows; ++row) {
        if (boxToo || row < box.row || row >= box.row + box.rows) {
            spaces(row, 0, g.columns);
            continue;
        }
        spaces(row, 0, box.column);
        spaces(row, box.column + box.columns, g.columns - box.column - box.columns);
    }
    return out;
}

// The text of the graphics screen over the picture: text line n at the
// terminal row where the picture's line n lies.
std::string TextOverPicture(const PictureBox& box) {
    const VideoModeFacts& mode = ModeFacts(CurrentVideoMode());
    const int screenHeight = mode.height;
    const int charHeight = mode.characterHeight;
    std::string out;
    for (int line = 1; line <= kScreenLines; ++line) {
        const std::string text = ScreenLine(Console().screen, line);
        if (text.empty()) continue;
        const int row = box.row + (line - 1) * charHeight * box.rows / screenHeight;
        out += CursorTo(row, box.column);
        out += kTextColours;
        out += text + "\x1b[0m";
    }
    return out;
}

// The form's erase as it reaches the terminal that shows the picture.
std::string_view Erase(const PresenterState& s) {
    return s.throughTmux ? ErasedThroughTmux(s.shownForm) : FormRow(s.shownForm).erase;
}

// How long tmux is given to redraw the pane, once it has read what went
// before the picture.
constexpr int kTmuxRedrawMs = 40;

// What goes before a picture through tmux, sent and redrawn by tmux first:
// tmux redraws a pane that was cleared after reading it, and a redraw that
// clears the terminal outside would delete a kitty picture sent before it.
void SettleTmux(std::string& out) {
    ChannelWrite(RunOutputs().terminal, out);
    out.clear();
    FlushOutput();
    const int fd = RunOutputs().terminal.fd;
    if (fd >= 0) tcdrain(fd);
    poll(nullptr, 0, kTmuxRedrawMs);
}

// The picture through tmux to the terminal outside, at the pane's place
// there (asked again, as a resize may have moved the pane); nothing when
// it cannot be made or is too long for tmux to pass on, and then the
// fallback draws it in the pane.
std::string DrawnThroughTmux(PresenterState& s, const PictureDrawing& drawing) {
    const TmuxFacts tmux = AskTmux();
    if (tmux.answered) s.paneOrigin = PaneOrigin(tmux);
    PictureDrawing outside = drawing;
    outside.sink = nullptr;  // tmux passes on the picture whole
    outside.box.row += s.paneOrigin.first;
    outside.box.column += s.paneOrigin.second;
    const std::string drawn = FormRow(s.shownForm).draw(outside);
    if (drawn.empty() || drawn.size() + drawn.size() / 8 > kMostThroughTmux) return {};
    return ThroughTmux(drawn);
}

// Sends a piece of the drawing to the terminal as soon as it is made, behind
// what is already written.
void SendNow(std::string_view bytes) {
    OutputChannel& terminal = RunOutputs().terminal;
    ChannelWrite(terminal, bytes);
    ChannelFlush(terminal);
}

// What goes before the picture: the black background, the terminal cleared,
// the last picture erased, the black surround.
std::string BeforePicture(const PresenterState& s, const TerminalGeometry& geometry,
                          const PictureBox& box, SymbolColours colours) {
    std::string out(BlackBackground(colours));
    out += kClearTerminal;
    if (s.erasePending) out += Erase(s);
    out += BlackSurround(geometry, box, FormRow(s.shownForm).bandHeight > 0);
    return out;
}

// The picture and what goes before it at this size, written as they are
// made where sink is SendNow; whole in the bytes returned where sink is null.
PreparedPicture MadePicture(PresenterState& s, const TerminalGeometry& geometry,
                            void (*sink)(std::string_view)) {
    const DisplayFormRow& formRow = FormRow(s.shownForm);
    const PictureBox box = FitPicture(geometry, formRow.bandHeight);
    const SymbolColours colours = ChooseSymbolColours(s.environment, s.version);
    PreparedPicture p{s.resizesSeen, geometry, BeforePicture(s, geometry, box, colours), false};
    if (formRow.draw == nullptr) return p;
    const ScreenPicture picture = CurrentPicture(Adapter());
    // The forms that draw with libpng get its functions; the others never
    // load it.
    const PngFunctions* libpng = formRow.ready == LibpngReady ? Libpng() : nullptr;
    const PictureDrawing drawing{&picture,
                                 box,
                                 geometry.cellWidth,
                                 geometry.cellHeight,
                                 colours,
                                 TerminalGlyphs(s),
                                 &s.consoleColours,
                                 s.sixelRegisters,
                                 &s.png,
                                 libpng,
                                 sink,
                                 &s.cellMatch,
                                 &s.sixelColours};
    if (sink != nullptr) {
        // What comes before the picture goes first.
        ChannelWrite(RunOutputs().terminal, p.bytes);
        p.bytes.clear();
        if (s.throughTmux) SettleTmux(p.bytes);
    }
    // A drawing that cannot be made gives way to the form's fallback, as a
    // form whose library cannot be loaded does.
    std::string drawn = s.throughTmux ? DrawnThroughTmux(s, drawing) : formRow.draw(drawing);
    p.made = !drawn.empty();
    if (!p.made) drawn = FormRow(formRow.fallback).draw(drawing);
    p.bytes += drawn;
    return p;
}

}  // namespace

void PreparePicture(PresenterState& s) {
    s.prepared = MadePicture(s, CurrentGeometry(s), nullptr);
}

void DrawPicture(PresenterState& s, bool pictureToo) {
    const TerminalGeometry geometry = CurrentGeometry(s);
    const PictureBox box = FitPicture(geometry, FormRow(s.shownForm).bandHeight);
    if (pictureToo) {
        PreparedPicture& prepared = s.prepared;
        const bool ready = prepared.resizes == s.resizesSeen && prepared.geometry == geometry;
        const PreparedPicture drawn =
            ready ? std::move(prepared) : MadePicture(s, geometry, SendNow);
        ChannelWrite(RunOutputs().terminal, drawn.bytes);
        const DisplayFormRow& formRow = FormRow(s.shownForm);
        if (formRow.draw != nullptr) s.erasePending = drawn.made && !formRow.erase.empty();
        s.prepared = {};
    }
    ChannelWrite(RunOutputs().terminal, TextOverPicture(box));
    KeepForSignal(s);
}

}  // namespace imglook
