/*
 * Wraps bytes for tmux's passthrough and works out the terminal and the pane's position outside
 * tmux.
 */
#include "platform/screen/tmux_passthrough.h"

#include <array>
#include <cstdlib>

namespace imglook {

std::string ThroughTmux(std::string_view bytes) {
    std::string out = "\x1bPtmux;";
    out.reserve(bytes.size() + bytes.size() / 16 + 16);
    for (const char c : bytes) {
        if (c == '\x1b') out += '\x1b';
        out += c;
    }
    return out + "\x1b\\";
}

// The first call allocates, so KeepForSignal makes it before a handler can need the bytes. The
// views stay valid because the array is static, and rows of kDisplayForms must follow
// DisplayForm's values.
std::string_view ErasedThroughTmux(DisplayForm form) {
    static const std::array<std::string, kDisplayForms.size()> wrapped = [] {
        std::array<std::string, kDisplayForms.size()> all;
        for (size_t i = 0; i < all.size(); ++i) {
            if (!kDisplayForms[i].erase.empty()) all[i] = ThroughTmux(kDisplayForms[i].erase);
        }
        return all;
    }();
    return wrapped[static_cast<size_t>(form)];
}

TerminalEnvironment OutsideTmux(TerminalEnvironment env, const TmuxFacts& tmux) {
    env.tmux = false;
    env.tmuxRgb = false;
    env.term = tmux.termName;
    return env;
}

std::pair<int, int> PaneOrigin(const TmuxFacts& tmux) {
    int row = tmux.paneTop;
    // "on" is one line, "2" to "5" that many.
    if (tmux.statusAtTop && tmux.status != "off") {
        // A pane at top 5 under a status of "2" starts at row 7.
        row += tmux.status == "on" ? 1 : std::atoi(tmux.status.c_str());
    }
    return {row, tmux.paneLeft};
}

}  // namespace imglook
