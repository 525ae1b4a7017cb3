/*
 * Asks the terminal what it can do, sorts its answers from typed keys and picks how a picture is
 * drawn. TerminalQuery gives the bytes to send; TakeReplies then goes through each chunk read and
 * fills TerminalReplies until the device attributes arrive. RepliedCellSize and ChooseDisplayForm
 * work from those replies, the latter together with the environment. What must last from one call
 * to the next lives in the caller's arguments.
 */
#include "platform/screen/terminal_form.h"

#include <algorithm>

namespace imglook {
namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// An empty parameter counts as 0: "6;;20" gives 6, 0, 20, and an empty string gives a single 0.
// Other characters, such as a reply's closing letter, are skipped.
std::vector<int> Numbers(std::string_view params) {
    std::vector<int> numbers;
    int value = 0;
    bool any = false;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            // Capped after each digit, so the sum never passes 1000009 and a long run of digits
            // cannot overflow.
            value = std::min(value * 10 + (c - '0'), 100000);
            any = true;
        } else if (c == ';') {
            numbers.push_back(any ? value : 0);
            value = 0;
            any = false;
        }
    }
    numbers.push_back(any ? value : 0);
    return numbers;
}

}  // namespace

std::string TerminalQuery(bool askCellSize) {
    std::string query = "\x1b[>q\x1b[?1;1;0S\x1b[?2;1;0S\x1b[?2;4;0S";
    if (askCellSize) query += "\x1b[16t\x1b[14t\x1b[18t";
    return query + "\x1b[c";
}

bool PlausibleCell(int width, int height) {
    constexpr int kLargestCell = 512;
    return width > 0 && height > 0 && width <= kLargestCell && height <= kLargestCell;
}

// The text area is the fallback: 1000x600 pixels over 100 columns and 30 rows give a 10x20 cell.
// The division rounds down, and the row and column test keeps it from dividing by zero.
std::pair<int, int> RepliedCellSize(const TerminalReplies& r) {
    if (PlausibleCell(r.cellWidth, r.cellHeight)) return {r.cellWidth, r.cellHeight};
    if (r.windowColumns > 0 && r.windowRows > 0) {
        const int width = r.windowWidth / r.windowColumns, height = r.windowHeight / r.windowRows;
        if (PlausibleCell(width, height)) return {width, height};
    }
    return {0, 0};
}

// Works from the front of the text: a negative ReplyLength means a reply still incomplete, 0 a
// byte that belongs to none and so is a key, and otherwise the length of a whole reply.
bool TakeReplies(std::string& partial, std::string_view bytes, TerminalReplies& replies,
                 std::vector<uint8_t>& keys) {
    partial.append(bytes);
    std::string_view text = partial;
    bool done = false;
    while (!text.empty()) {
        const long length = ReplyLength(text);
        if (length < 0) break;
        if (length == 0) {
            keys.push_back(static_cast<uint8_t>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        const std::string_view reply = text.substr(0, static_cast<size_t>(length));
        const char final = reply.back();
        if (reply[1] == 'P') {
            replies.version = std::string(reply.substr(4, reply.size() - 6));
        } else if (final == 'c') {
            replies.attributes = Numbers(reply.substr(3));
            replies.answered = true;
            done = true;
        } else if (final == 'S') {
            const std::vector<int> n = Numbers(reply.substr(3));
            // The second number is the status, where 0 is success, so a refusal leaves the count
            // as it was; "1;0;256" gives 256 registers.
            if (n.size() >= 3 && n[0] == 1 && n[1] == 0) replies.sixelRegisters = n[2];
            if (n.size() >= 4 && n[0] == 2 && n[1] == 0) {
                replies.maxGraphicWidth = std::max(replies.maxGraphicWidth, n[2]);
                replies.maxGraphicHeight = std::max(replies.maxGraphicHeight, n[3]);
            }
        } else if (final == 't') {
            const std::vector<int> n = Numbers(reply.substr(2));
            if (n.size() >= 3 && n[0] == 6) {
                // Height comes before width in these replies: "6;20;10" is a cell 10 wide and 20
                // high.
                replies.cellHeight = n[1];
                replies.cellWidth = n[2];
            } else if (n.size() >= 3 && n[0] == 4) {
                replies.windowHeight = n[1];
                replies.windowWidth = n[2];
            } else if (n.size() >= 3 && n[0] == 8) {
                replies.windowRows = n[1];
                replies.windowColumns = n[2];
            }
        }
        text.remove_prefix(reply.size());
    }
    // The rest is copied into a new string first, since text still points into partial's own
    // buffer.
    partial = std::string(text);
    return done;
}

// The first match wins. The tmux and screen tests stand first, so they override whatever else the
// environment or the version says, and names go before attributes: WezTerm gets Iterm even when it
// also reports sixel.
DisplayForm ChooseDisplayForm(const TerminalEnvironment& env, const TerminalReplies& r) {
    const std::string& v = r.version;
    if (env.tmux || env.term.starts_with("tmux") || env.term.starts_with("screen")) {
        return DisplayForm::Symbols;
    }
    if (env.term == "xterm-kitty" || Contains(v, "kitty") || env.termProgram == "ghostty" ||
        Contains(v, "ghostty")) {
        return DisplayForm::Kitty;
    }
    if (env.termProgram == "iTerm.app" || env.lcTerminal == "iTerm2" || Contains(v, "iTerm2") ||
        env.termProgram == "WezTerm" || Contains(v, "WezTerm")) {
        return DisplayForm::Iterm;
    }
    // Attribute 4 is how a terminal announces sixel graphics.
    const bool sixelAttribute =
        std::find(r.attributes.begin(), r.attributes.end(), 4) != r.attributes.end();
    if (sixelAttribute || r.sixelRegisters > 0) return DisplayForm::Sixel;
    return DisplayForm::Symbols;
}

// COLORTERM is tried first, then the version, then TERM. With TERM=screen-256color outside tmux
// all three are passed over, so even COLORTERM=truecolor ends in Indexed256.
SymbolColours ChooseSymbolColours(const TerminalEnvironment& env, std::string_view version) {
    // GNU screen (4.x) knows no true colour and draws what it does not know
    // wrongly; tmux turns true colour into what the terminal outside shows.
    const bool screen = !env.tmux && env.term.starts_with("screen");
    if (!screen) {
        if (env.colorTerm == "truecolor" || env.colorTerm == "24bit") {
            return SymbolColours::TrueColour;
        }
        for (const std::string_view name : {"XTerm(", "kitty", "foot", "WezTerm", "iTerm2",
                                            "mlterm", "VTE", "Konsole", "contour", "ghostty"}) {
            if (version.starts_with(name)) return SymbolColours::TrueColour;
        }
        for (const std::string_view name :
             {"xterm-kitty", "alacritty", "foot", "wezterm", "contour", "xterm-ghostty"}) {
            if (env.term.starts_with(name)) return SymbolColours::TrueColour;
        }
        if (env.term.ends_with("-direct")) return SymbolColours::TrueColour;
    }
    if (env.tmux || Contains(env.term, "256color")) return SymbolColours::Indexed256;
    return SymbolColours::Indexed16;
}

}  // namespace imglook
