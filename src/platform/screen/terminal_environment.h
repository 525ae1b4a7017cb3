// What the environment tells of the terminal.
#pragma once

#include <string>

namespace imglook {

// TERM, TERM_PROGRAM, LC_TERMINAL, COLORTERM, and whether TMUX, KITTY_WINDOW_ID
// and VTE_VERSION are set (VTE's terminals set the latter, and GNU screen, tmux
// and mosh inside them keep it).
struct TerminalEnvironment {
    std::string term;
    std::string termProgram;
    std::string lcTerminal;
    std::string colorTerm;
    bool tmux = false;
    bool vte = false;
    // Inside tmux: the tmux server says its client's terminal has true
    // colour (RGB among client_termfeatures). Asked, not read from a variable.
    bool tmuxRgb = false;
    bool kittyWindow = false;  // KITTY_WINDOW_ID is set
};

}  // namespace imglook
