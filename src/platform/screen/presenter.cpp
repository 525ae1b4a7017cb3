#include "platform/screen/presenter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <tuple>
#include <vector>

#include "platform/machine/adapter.h"
#include "platform/machine/console.h"
#include "platform/os/libraries.h"
#include "platform/os/replace_file.h"
#include "platform/os/terminal.h"
#include "platform/run/program.h"
#include "platform/screen/forms/png.h"
#include "platform/screen/forms/terminal_colours.h"
#include "platform/screen/picture_box.h"
#include "platform/screen/terminal_form.h"
#include "platform/util/utf8.h"

namespace imglook {
namespace {

constexpr std::string_view kEnterGraphics = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view kLeaveGraphics = "\x1b[?25h\x1b[?1049l";
constexpr int kQueryCapMs = 500;
constexpr int kDefaultCellWidth = 8, kDefaultCellHeight = 16;
// A burst of resizes is drawn once, when no further one has come for this long.
constexpr std::chrono::milliseconds kResizeSettle{50};
// Above this many cells the surround is left to the erase (terminals without
// background-colour erase are never that large); it keeps the bytes bounded.
constexpr int64_t kMostPaintedCells = 1 << 20;

volatile sig_atomic_t gResizes = 0;
volatile sig_atomic_t gContinued = 0;  // the run went on after a stop

// Writes bytes within about a second, without blocking on a terminal that has
// stopped reading; for a signal handler.
void WriteSoon(int fd, std::string_view bytes) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return;
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    for (int tries = 0; !bytes.empty() && tries < 20; ++tries) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        pollfd out{fd, POLLOUT, 0};
        poll(&out, 1, 50);
    }
    fcntl(fd, F_SETFL, flags);
}

bool Drawing(const ProgramState& p) {
    return p.presenter.shown != DisplayForm::None && p.terminal.Connected();
}

// Asks the terminal what it is and reads its replies from the keyboard, for
// at most kQueryCapMs; keys typed meanwhile stay for the key waits.
TerminalReplies QueryTerminal(ProgramState& p, bool askCellSize) {
    TerminalReplies replies;
    ChannelWrite(p.terminal, TerminalQuery(askCellSize));
    FlushOutput();
    std::string partial;
    std::vector<uint8_t>& keys = p.keyboard.pending;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQueryCapMs);
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd fd{p.keyboard.fd, POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (fd.revents & POLLIN) == 0) break;
        char buffer[512];
        const ssize_t n = read(p.keyboard.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (TakeReplies(partial, std::string_view(buffer, static_cast<size_t>(n)), replies, keys)) {
            break;
        }
    }
    keys.insert(keys.end(), partial.begin(), partial.end());
    return replies;
}

// The terminal's size in cells and, when it says, in pixels.
winsize TerminalSize(const ProgramState& p) {
    winsize size{};
    if (p.terminal.fd < 0 || ioctl(p.terminal.fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 ||
        size.ws_row == 0) {
        size = winsize{};
        size.ws_col = kScreenColumns;
        size.ws_row = kScreenLines;
    }
    return size;
}

// Picks the form on the first switch to a graphics mode.
void ChooseForm(ProgramState& p) {
    PresenterState& s = p.presenter;
    s.chosen = true;
    if (!p.terminal.Connected()) {
        s.shown = DisplayForm::None;
        return;
    }
    const winsize size = TerminalSize(p);
    const bool pixelsKnown =
        size.ws_xpixel > 0 && size.ws_ypixel > 0 &&
        PlausibleCell(size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row);
    // Symbols need the version for their colours unless the environment
    // settles them; sixel needs the largest graphic.
    const bool coloursKnown = ChooseSymbolColours(s.environment, "") == SymbolColours::TrueColour;
    const bool query = p.keyboard.isTerminal && !s.environment.tmux &&
                       s.form != DisplayForm::None &&
                       (s.form == DisplayForm::Auto || s.form == DisplayForm::Sixel ||
                        (s.form == DisplayForm::Symbols && !coloursKnown) || !pixelsKnown);
    TerminalReplies replies;
    if (query) replies = QueryTerminal(p, !pixelsKnown);
    std::tie(s.cellWidth, s.cellHeight) = RepliedCellSize(replies);
    s.maxGraphicWidth = replies.maxGraphicWidth;
    s.maxGraphicHeight = replies.maxGraphicHeight;
    s.version = replies.version;
    s.shown = s.form == DisplayForm::Auto ? ChooseDisplayForm(s.environment, replies) : s.form;
    // A form whose library cannot be loaded (a broken installation) gives way
    // to block symbols, which need none.
    const auto ready = FormRow(s.shown).ready;
    if (ready != nullptr && !ready()) s.shown = DisplayForm::Symbols;
}

// The terminal's size in cells; a cell's pixels from TIOCGWINSZ, else as last
// known (some terminals give no pixels for a moment while resizing), else
// from the query, else 8x16; the largest graphic from the query.
TerminalGeometry CurrentGeometry(ProgramState& p) {
    PresenterState& s = p.presenter;
    const winsize size = TerminalSize(p);
    TerminalGeometry g{size.ws_col,        size.ws_row,       kDefaultCellWidth,
                       kDefaultCellHeight, s.maxGraphicWidth, s.maxGraphicHeight};
    const int width = size.ws_xpixel / size.ws_col, height = size.ws_ypixel / size.ws_row;
    if (PlausibleCell(width, height)) {
        s.cellWidth = width;
        s.cellHeight = height;
    }
    if (PlausibleCell(s.cellWidth, s.cellHeight)) {
        g.cellWidth = s.cellWidth;
        g.cellHeight = s.cellHeight;
    }
    return g;
}

// Black spaces on every cell around the box: an erase alone leaves them in
// the terminal's own background where it has no background-colour erase.
std::string BlackSurround(const TerminalGeometry& g, const PictureBox& box) {
    std::string out;
    if (int64_t{g.columns} * g.rows > kMostPaintedCells) return out;
    const std::string line(static_cast<size_t>(g.columns), ' ');
    const auto spaces = [&](int row, int column, int count) {
        if (count <= 0) return;
        out += CursorTo(row, column);
        out.append(line, 0, static_cast<size_t>(count));
    };
    for (int row = 0; row < g.rows; ++row) {
        if (row < box.row || row >= box.row + box.rows) {
            spaces(row, 0, g.columns);
            continue;
        }
        spaces(row, 0, box.column);
        spaces(row, box.column + box.columns, g.columns - box.column - box.columns);
    }
    return out;
}

IndexedPicture16 CurrentPicture(const DisplayAdapter& a) {
    IndexedPicture16 picture;
    picture.width = ModeFacts(a.mode).width;
    picture.height = ModeFacts(a.mode).height;
    picture.indexes = IndexedScreen(a);
    for (int i = 0; i < 16; ++i) picture.palette[static_cast<size_t>(i)] = ShownColour(a, i);
    return picture;
}

// The text of the graphics screen over the picture: text line n at the
// terminal row where the picture's line n lies.
std::string TextOverPicture(const ProgramState& p, const PictureBox& box) {
    const VideoModeFacts& mode = ModeFacts(p.adapter.mode);
    const int screenHeight = mode.height;
    const int charHeight = mode.characterHeight;
    std::string out;
    for (int line = 1; line <= kScreenLines; ++line) {
        const std::string text = ScreenLine(p.screen, line);
        if (text.empty()) continue;
        const int row = box.row + (line - 1) * charHeight * box.rows / screenHeight;
        out += CursorTo(row, box.column);
        out += "\x1b[0;97;40m" + text + "\x1b[0m";
    }
    return out;
}

void DrawPicture(ProgramState& p, bool pictureToo) {
    PresenterState& s = p.presenter;
    const TerminalGeometry geometry = CurrentGeometry(p);
    const DisplayFormRow& form = FormRow(s.shown);
    const PictureBox box = FitPicture(geometry, form.bandHeight);
    std::string out;
    if (pictureToo) {
        const SymbolColours colours = ChooseSymbolColours(s.environment, s.version);
        out += BlackBackground(colours);
        out += kClearTerminal;
        if (s.erasePending) out += form.erase;
        out += BlackSurround(geometry, box);
        if (form.draw != nullptr) {
            const IndexedPicture16 picture = CurrentPicture(p.adapter);
            out += form.draw({&picture, box, geometry.cellWidth, geometry.cellHeight, colours});
            s.erasePending = !form.erase.empty();
        }
    }
    out += TextOverPicture(p, box);
    ChannelWrite(p.terminal, out);
    s.textChanged = false;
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
void TakeSnapshot(ProgramState& p) {
    PresenterState& s = p.presenter;
    if (s.snapshotPath.empty() || s.snapshotTaken) return;
    s.snapshotTaken = true;
    const std::vector<uint8_t> png = IndexedPng(CurrentPicture(p.adapter));
    std::string reason;
    if (png.empty() && Libpng(&reason) != nullptr) reason = std::strerror(ENOMEM);
    if (png.empty() || !ReplaceFile(s.snapshotPath, png, p.openedFile, reason)) {
        s.snapshotFailed = true;
        const std::string line = "imglook: cannot write snapshot " +
                                 PrintableText(s.snapshotPath, p.startUp.utf8Terminal) + ": " +
                                 reason + "\n";
        if (p.startUp.errorsAreConsole) {
            p.heldErrors += line;
        } else {
            ChannelWrite(p.errors, line);
            ChannelFlush(p.errors);
        }
    }
}

}  // namespace

void PresentModeSwitch() {
    ProgramState& p = Program();
    PresenterState& s = p.presenter;
    s.snapshotTaken = false;
    s.textChanged = false;
    if (ModeFacts(p.adapter.mode).graphics) {
        if (!s.chosen) ChooseForm(p);
        if (Drawing(p) && !s.alternateScreen) {
            ChannelWrite(p.terminal, kEnterGraphics);
            ChannelWrite(p.terminal,
                         BlackBackground(ChooseSymbolColours(s.environment, s.version)));
            ChannelWrite(p.terminal, kClearTerminal);
            s.alternateScreen = true;
        }
        s.resizesSeen = gResizes;
        s.resizePending = false;
        return;
    }
    if (s.erasePending) ChannelWrite(p.terminal, FormRow(s.shown).erase);
    s.erasePending = false;
    if (s.alternateScreen) ChannelWrite(p.terminal, kLeaveGraphics);
    s.alternateScreen = false;
    ChannelWrite(p.terminal, kClearTerminal);
}

void PresentScreen() {
    ProgramState& p = Program();
    const bool continued = gContinued != 0;
    gContinued = 0;
    if (!ModeFacts(p.adapter.mode).graphics) {
        if (continued && p.startUp.screenUsed)
            ChannelWrite(p.terminal, TextScreenDrawing(p.screen));
        return;
    }
    PresenterState& s = p.presenter;
    const auto now = std::chrono::steady_clock::now();
    if (gResizes != s.resizesSeen) {
        s.resizesSeen = gResizes;
        s.resizedAt = now;
        s.resizePending = true;
    }
    const bool resized = s.resizePending && now - s.resizedAt >= kResizeSettle;
    if (resized) s.resizePending = false;
    if (p.adapter.changed) TakeSnapshot(p);
    const bool pictureToo = p.adapter.changed || resized || continued;
    p.adapter.changed = false;
    if (!Drawing(p) || (s.resizePending && !pictureToo)) return;
    if (pictureToo || s.textChanged) DrawPicture(p, pictureToo);
}

void LeaveGraphicsForSignal() {
    const ProgramState& p = Program();
    if (!p.presenter.alternateScreen || p.terminal.fd < 0) return;
    // A string terminator first ends a picture that was cut off mid-way.
    static constexpr std::string_view kStringTerminator = "\x1b\\";
    static constexpr std::string_view kEnd = "\x1b\\\x1b[0m\x1b[?25h\x1b[?1049l";
    if (p.presenter.erasePending) {
        WriteSoon(p.terminal.fd, kStringTerminator);
        WriteSoon(p.terminal.fd, FormRow(p.presenter.shown).erase);
    }
    WriteSoon(p.terminal.fd, kEnd);
}

void ResumeScreenForSignal() {
    const ProgramState& p = Program();
    if (p.presenter.alternateScreen && p.terminal.fd >= 0) WriteSoon(p.terminal.fd, kEnterGraphics);
    gContinued = 1;
}

void NoteResize() {
    gResizes = gResizes + 1;
}

}  // namespace imglook
