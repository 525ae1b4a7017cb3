#include "platform/screen/form_choice.h"

#include <chrono>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/machine/keyboard.h"
#include "platform/os/output_channel.h"
#include "platform/os/terminal_settings.h"
#include "platform/os/tmux_client.h"
#include "platform/screen/known_terminals.h"
#include "platform/screen/linux_console.h"
#include "platform/screen/terminal_geometry.h"
#include "platform/screen/terminal_query.h"
#include "platform/screen/tmux_passthrough.h"
#include "render/terminal_colours.h"
#include "util/utf8.h"

namespace imglook {
namespace {

constexpr int kQueryCapMs = 500;

// Asks the terminal what it is and reads its replies from the keyboard, for
// at most kQueryCapMs; keys typed meanwhile stay for the key waits. The
// query and each reply, with when it came, go to the record.
TerminalReplies QueryTerminal(std::string query, DetectionRecord& record) {
    TerminalReplies replies;
    record.query = std::move(query);
    ChannelWrite(RunOutputs().terminal, record.query);
    FlushOutput();
    std::string partial;
    std::vector<uint8_t> keys;
    const auto sent = std::chrono::steady_clock::now();
    const auto deadline = sent + std::chrono::milliseconds(kQueryCapMs);
    const auto since = [sent] {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - sent)
                                    .count());
    };
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        std::string bytes;
        const KeyboardRead read = ReadKeyboard(bytes, static_cast<int>(left));
        if (read == KeyboardRead::Gone) break;
        std::vector<std::string> taken;
        const bool done = TakeReplies(partial, bytes, replies, keys, &taken);
        for (std::string& reply : taken) record.replies.push_back({since(), std::move(reply)});
        if (done) break;
    }
    record.queryMs = since();
    KeepKeys(TextOf(keys));
    KeepKeys(partial);
    return replies;
}

// What the choice starts from, noted in the record: what tmux says (inside
// tmux nothing is asked of the terminal, but tmux may say that the terminal
// outside shows true colour), and the window's size, which it returns.
winsize StartRecord(PresenterState& s) {
    DetectionRecord& record = s.detection;
    record.chosen = true;
    record.inTmux = s.environment.tmux;
    if (s.environment.tmux) {
        record.tmux = AskTmux();
        s.environment.tmuxRgb = FeaturesHaveRgb(record.tmux.features);
    }
    const winsize size = TerminalSize();
    record.columns = size.ws_col;
    record.rows = size.ws_row;
    record.pixelWidth = size.ws_xpixel;
    record.pixelHeight = size.ws_ypixel;
    return size;
}

// The form's library loaded: one that cannot be (a broken installation)
// gives way to a form that needs none.
void LoadFormLibrary(PresenterState& s) {
    const auto ready = FormRow(s.shownForm).ready;
    if (ready != nullptr && !ready()) s.shownForm = FormRow(s.shownForm).fallback;
}

// Inside tmux that lets escape sequences through: the terminal outside asked
// through tmux, and a pixel form that it has drawn through tmux too. False
// when that leaves the form to the rest of the choice.
bool ChooseThroughTmux(PresenterState& s) {
    const TmuxFacts& tmux = s.detection.tmux;
    const DisplayForm asked = s.askedForm;
    const bool pixelsAsked =
        asked == DisplayForm::Auto || asked == DisplayForm::Kitty || asked == DisplayForm::Sixel;
    if (!s.environment.tmux || !tmux.passthrough || !s.screenIsKeyboard || !pixelsAsked) {
        return false;
    }
    const TerminalReplies replies = QueryTerminal(ThroughTmux(TerminalQuery(true)), s.detection);
    const DisplayForm form = asked == DisplayForm::Auto
                                 ? ChooseDisplayForm(OutsideTmux(s.environment, tmux), replies)
                                 : asked;
    if (form != DisplayForm::Kitty && form != DisplayForm::Sixel) return false;
    s.throughTmux = true;
    s.paneOrigin = PaneOrigin(tmux);
    std::tie(s.cellWidth, s.cellHeight) = RepliedCellSize(replies);
    s.maxGraphicWidth = replies.maxGraphicWidth;
    s.maxGraphicHeight = replies.maxGraphicHeight;
    s.sixelRegisters = replies.sixelRegisters;
    s.version = replies.version;
    s.shownForm = form;
    LoadFormLibrary(s);
    return true;
}

}  // namespace

void ChooseForm(PresenterState& s) {
    s.formChosen = true;
    if (!RunOutputs().terminal.Connected() || Session().escapesForbidden) {
        s.shownForm = DisplayForm::None;
        return;
    }
    DetectionRecord& record = s.detection;
    const auto [windowCellWidth, windowCellHeight] = WindowCell(StartRecord(s));
    if (ChooseThroughTmux(s)) return;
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
        s.askedForm == DisplayForm::Auto ? FormByEnvironment(s.environment) : s.askedForm;
    const uint8_t needs = FormRow(settled).queryNeeds;
    const bool cellSizeNeeded = (needs & kNeedsCellSize) != 0 && !pixelsKnown && !cellSet;
    const bool query = s.screenIsKeyboard && !QueryForbidden(s.environment) &&
                       (cellSizeNeeded || ((needs & kNeedsColours) != 0 && !coloursKnown) ||
                        (needs & (kNeedsForm | kNeedsLargestGraphic)) != 0);
    TerminalReplies replies;
    // Inside GNU screen the terminal outside is asked, through screen.
    const bool throughScreen = s.environment.screen && !s.environment.tmux;
    if (query) {
        replies = QueryTerminal(
            throughScreen ? QueryThroughScreen(cellSizeNeeded) : TerminalQuery(cellSizeNeeded),
            record);
    }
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
    s.sixelRegisters = replies.sixelRegisters;
    s.version = replies.version;
    s.shownForm =
        s.askedForm == DisplayForm::Auto ? ChooseDisplayForm(s.environment, replies) : s.askedForm;
    LoadFormLibrary(s);
}

}  // namespace imglook
