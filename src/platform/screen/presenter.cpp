#include "platform/screen/presenter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/machine/adapter_state.h"
#include "platform/machine/console.h"
#include "platform/machine/file_access.h"
#include "platform/machine/keyboard.h"
#include "platform/os/libraries.h"
#include "platform/os/output_channel.h"
#include "platform/os/replace_file.h"
#include "platform/os/signals.h"
#include "platform/os/terminal_settings.h"
#include "platform/os/tmux_client.h"
#include "platform/os/write_all.h"
#include "platform/screen/known_terminals.h"
#include "platform/screen/linux_console.h"
#include "platform/screen/terminal_query.h"
#include "render/picture_box.h"
#include "render/png_writer.h"
#include "render/terminal_colours.h"
#include "util/sequences.h"
#include "util/utf8.h"

namespace imglook {
namespace {

constexpr std::string_view kEnterGraphics = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view kLeaveGraphics = "\x1b[?25h\x1b[?1049l";
// The text over the picture: bright white on black.
constexpr std::string_view kTextColours = "\x1b[0;97;40m";
constexpr int kQueryCapMs = 500;
// In place of the picture on a terminal that takes no escape sequence.
constexpr std::string_view kNoPictureLine = "The picture cannot be shown on this terminal.\r\n";
// A burst of resizes is drawn once, when no further one has come for this long.
constexpr std::chrono::milliseconds kResizeSettle{50};
// Above this many cells the surround is left to the erase (terminals without
// background-colour erase are never that large); it keeps the bytes bounded.
constexpr int64_t kMostPaintedCells = 1 << 20;

// How long a signal handler waits for a terminal that has stopped reading.
constexpr int kSignalWriteStallMs = 1000;

volatile sig_atomic_t gContinued = 0;  // the run went on after a stop
// What the signal handlers need of the presenter's state, kept as it changes.
volatile sig_atomic_t gTerminalFd = -1;
volatile sig_atomic_t gAlternateScreen = 0;
volatile sig_atomic_t gErasePending = 0;
volatile sig_atomic_t gShownForm = 0;

void KeepForSignal(const PresenterState& s) {
    gTerminalFd = RunOutputs().terminal.fd;
    gAlternateScreen = s.alternateScreen;
    gErasePending = s.erasePending;
    gShownForm = static_cast<sig_atomic_t>(s.shown);
}

// Writes bytes without blocking on a terminal that has stopped reading for
// longer than a moment; for a signal handler.
void WriteSoon(int fd, std::string_view bytes) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return;
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    WriteAll(fd, bytes, kSignalWriteStallMs);
    fcntl(fd, F_SETFL, flags);
}

bool Drawing(const PresenterState& s) {
    return s.shown != DisplayForm::None && RunOutputs().terminal.Connected();
}

// Asks the terminal what it is and reads its replies from the keyboard, for
// at most kQueryCapMs; keys typed meanwhile stay for the key waits.
TerminalReplies QueryTerminal(bool askCellSize) {
    TerminalReplies replies;
    ChannelWrite(RunOutputs().terminal, TerminalQuery(askCellSize));
    FlushOutput();
    std::string partial;
    std::vector<uint8_t> keys;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueryCapMs);
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        std::string bytes;
        const KeyboardRead read = ReadKeyboard(bytes, static_cast<int>(left));
        if (read == KeyboardRead::Gone) break;
        if (TakeReplies(partial, bytes, replies, keys)) break;
    }
    KeepKeys(TextOf(keys));
    KeepKeys(partial);
    return replies;
}

// The terminal's size in cells and, when it says, in pixels.
winsize TerminalSize() {
    const int fd = RunOutputs().terminal.fd;
    winsize size{};
    if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        size = winsize{};
        size.ws_col = kScreenColumns;
        size.ws_row = kScreenLines;
    }
    return size;
}

// A cell's pixels as TIOCGWINSZ gives them (0 where it gives no pixels).
std::pair<int, int> WindowCell(const winsize& size) {
    return {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
}

// Picks the form on the first switch to a graphics mode.
void ChooseForm(PresenterState& s) {
    s.chosen = true;
    if (!RunOutputs().terminal.Connected() || Session().escapesForbidden) {
        s.shown = DisplayForm::None;
        return;
    }
    // Inside tmux nothing is asked of the terminal, but tmux may say that the
    // terminal outside shows true colour.
    if (s.environment.tmux) s.environment.tmuxRgb = FeaturesHaveRgb(TmuxClientFeatures());
    const auto [windowCellWidth, windowCellHeight] = WindowCell(TerminalSize());
    const bool pixelsKnown = PlausibleCell(windowCellWidth, windowCellHeight);
    // The most colours, or the Linux console's own: no version changes them.
    const SymbolColours colours = ChooseSymbolColours(s.environment, "");
    const bool coloursKnown =
        colours == SymbolColours::TrueColour || colours == SymbolColours::Console;
    const bool cellSet = s.cellSetting.width > 0 && !s.cellSetting.shapeOnly;
    // The query only for what the form needs and nothing else settles: under
    // auto, what the form that the environment settles needs (kitty by its
    // TERM or its window, at a size in pixels: nothing).
    const DisplayForm settled =
        s.form == DisplayForm::Auto ? FormByEnvironment(s.environment) : s.form;
    const uint8_t needs = FormRow(settled).queryNeeds;
    const bool cellSizeNeeded = (needs & kNeedsCellSize) != 0 && !pixelsKnown && !cellSet;
    const bool query = s.screenIsKeyboard && !QueryForbidden(s.environment) &&
                       (cellSizeNeeded || ((needs & kNeedsColours) != 0 && !coloursKnown) ||
                        (needs & (kNeedsForm | kNeedsLargestGraphic)) != 0);
    TerminalReplies replies;
    if (query) replies = QueryTerminal(cellSizeNeeded);
    std::tie(s.cellWidth, s.cellHeight) = RepliedCellSize(replies);
    s.usualCell = UsualCell(s.environment, replies);
    if (LinuxConsole(s.environment)) {
        s.consoleHalfBlocks = ConsoleHasHalfBlocks(RunOutputs().terminal.fd);
        if (const auto map = ConsoleColourMap(RunOutputs().terminal.fd)) {
            s.consoleColours = *map;
        }
    }
    s.maxGraphicWidth = replies.maxGraphicWidth;
    s.maxGraphicHeight = replies.maxGraphicHeight;
    s.version = replies.version;
    s.shown = s.form == DisplayForm::Auto ? ChooseDisplayForm(s.environment, replies) : s.form;
    // A form whose library cannot be loaded (a broken installation) gives way
    // to one that needs none.
    const auto ready = FormRow(s.shown).ready;
    if (ready != nullptr && !ready()) s.shown = FormRow(s.shown).fallback;
}

// The terminal's size in cells; a cell's pixels from IMGLOOK_CELL, else
// TIOCGWINSZ, else as last known (some terminals give no pixels for a moment
// while resizing), else from the query, else a known terminal's usual cell,
// else about 1:2.25; the largest graphic from the query.
TerminalGeometry CurrentGeometry(PresenterState& s) {
    const winsize size = TerminalSize();
    const auto [width, height] = WindowCell(size);
    if (PlausibleCell(width, height)) {
        s.cellWidth = width;
        s.cellHeight = height;
    }
    const auto [cellWidth, cellHeight] =
        SettledCell(s.cellSetting, {s.cellWidth, s.cellHeight}, s.usualCell);
    return {size.ws_col, size.ws_row, cellWidth, cellHeight, s.maxGraphicWidth, s.maxGraphicHeight};
}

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

ScreenPicture CurrentPicture(const DisplayAdapter& a) {
    ScreenPicture picture;
    picture.width = ModeFacts(a.mode).width;
    picture.height = ModeFacts(a.mode).height;
    picture.indexes = IndexedScreen(a);
    if (ModeFacts(a.mode).memory == VideoMemory::Rgb) {
        picture.rgb = DirectScreen(a);
        picture.colours = 0;
        return picture;
    }
    picture.colours = std::min(ModeFacts(a.mode).colours, kDacSize);
    for (int i = 0; i < picture.colours; ++i) {
        picture.palette[static_cast<size_t>(i)] = ShownColour(a, i);
    }
    return picture;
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

void DrawPicture(PresenterState& s, bool pictureToo) {
    const TerminalGeometry geometry = CurrentGeometry(s);
    const DisplayFormRow& form = FormRow(s.shown);
    const PictureBox box = FitPicture(geometry, form.bandHeight);
    std::string out;
    if (pictureToo) {
        const SymbolColours colours = ChooseSymbolColours(s.environment, s.version);
        out += BlackBackground(colours);
        out += kClearTerminal;
        if (s.erasePending) out += form.erase;
        out += BlackSurround(geometry, box, form.bandHeight > 0);
        if (form.draw != nullptr) {
            const ScreenPicture picture = CurrentPicture(Adapter());
            // The forms that draw with libpng get its functions; the others
            // never load it.
            const PngFunctions* libpng = form.ready == LibpngReady ? Libpng() : nullptr;
            const PictureDrawing drawing{&picture,
                                         box,
                                         geometry.cellWidth,
                                         geometry.cellHeight,
                                         colours,
                                         TerminalGlyphs(s),
                                         &s.consoleColours,
                                         &s.png,
                                         libpng};
            // A drawing that cannot be made gives way to the form's fallback,
            // as a form whose library cannot be loaded does.
            std::string drawn = form.draw(drawing);
            const bool made = !drawn.empty();
            if (!made) drawn = FormRow(form.fallback).draw(drawing);
            out += drawn;
            s.erasePending = made && !form.erase.empty();
        }
    }
    out += TextOverPicture(box);
    ChannelWrite(RunOutputs().terminal, out);
    KeepForSignal(s);
}

// The lines of the screen that hold text, each ended, for a terminal that
// takes no escape sequence.
std::string PlainLines(const TextScreen& screen) {
    std::string out;
    for (int line = 1; line <= kScreenLines; ++line) {
        const std::string text = ScreenLine(screen, line);
        if (!text.empty()) out += text + "\r\n";
    }
    return out;
}

// The text screen as it stands, drawn afresh on the terminal's normal screen.
std::string TextScreenDrawing(const TextScreen& screen) {
    std::string out(kClearTerminal);
    for (int line = 1; line <= kScreenLines; ++line) {
        const std::string text = ScreenLine(screen, line);
        if (!text.empty()) out += CursorTo(line - 1, 0) + text;
    }
    return out + CursorTo(screen.line - 1, std::min(screen.column, kScreenColumns) - 1);
}

// The graphics screen as the indexed PNG that the terminal forms send too.
void TakeSnapshot(PresenterState& s) {
    if (s.snapshotPath.empty() || s.snapshotTaken) return;
    s.snapshotTaken = true;
    std::string loadProblem;
    const PngFunctions* libpng = Libpng(&loadProblem);
    const IndexedPngResult png = IndexedPng(CurrentPicture(Adapter()), libpng);
    if (png.failure == PngFailure::None) s.png = png.bytes;  // as kitty and iTerm2 are sent
    std::string reason = png.failure == PngFailure::NoLibrary ? loadProblem : png.reason;
    if (png.failure != PngFailure::None ||
        !ReplaceFile(s.snapshotPath, png.bytes, OpenedFile(), reason)) {
        s.snapshotFailed = true;
        TellUser("imglook: cannot write snapshot " +
                 PrintableText(s.snapshotPath, Session().utf8Terminal) + ": " + reason + "\n");
        return;
    }
    s.snapshotWritten = true;
}

}  // namespace

void PresentModeSwitch() {
    PresenterState& s = Presenter();
    OutputChannel& terminal = RunOutputs().terminal;
    s.snapshotTaken = false;
    if (ModeFacts(CurrentVideoMode()).graphics) {
        if (!s.chosen) ChooseForm(s);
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
    if (s.erasePending) ChannelWrite(terminal, FormRow(s.shown).erase);
    s.erasePending = false;
    if (s.alternateScreen) ChannelWrite(terminal, kLeaveGraphics);
    s.alternateScreen = false;
    if (!Session().escapesForbidden) ChannelWrite(terminal, kClearTerminal);
    KeepForSignal(s);
}

void PresentScreen() {
    const bool continued = gContinued != 0;
    gContinued = 0;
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

void LeaveGraphicsForSignal() {
    const int fd = gTerminalFd;
    if (gAlternateScreen == 0 || fd < 0) return;
    // What the terminal has not taken yet is dropped first: one that has
    // stopped reading would otherwise never get the end. (A background job
    // may not: it would be stopped.)
    if (MaySetTerminal(fd)) tcflush(fd, TCOFLUSH);
    // A string terminator first ends a picture that was cut off mid-way.
    static constexpr std::string_view kStringTerminator = "\x1b\\";
    static constexpr std::string_view kEnd = "\x1b\\\x1b[0m\x1b[?25h\x1b[?1049l";
    if (gErasePending != 0) {
        WriteSoon(fd, kStringTerminator);
        WriteSoon(fd, FormRow(static_cast<DisplayForm>(gShownForm)).erase);
    }
    WriteSoon(fd, kEnd);
}

void ResumeScreenForSignal() {
    const int fd = gTerminalFd;
    // Continued in the background, the shell's screen is left alone.
    if (fd >= 0 && !MaySetTerminal(fd)) return;
    if (gAlternateScreen != 0 && fd >= 0) WriteSoon(fd, kEnterGraphics);
    gContinued = 1;
}

void ForgetScreenForSignal() {
    gContinued = 0;
    gTerminalFd = -1;
    gAlternateScreen = 0;
    gErasePending = 0;
    gShownForm = 0;
}

}  // namespace imglook
