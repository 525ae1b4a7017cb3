// What the environment tells of the terminal.
#pragma once

#include <string>

namespace imglook {

// TERM, TERM_PROGRAM, LC_TERMINAL, COLORTERM, and whether TMUX, KITTY_WINDOW_ID,
// STY and VTE_VERSION are set (VTE's terminals set the latter, and GNU screen, tmux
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
    // Inside GNU screen (STY is set): the colours that screen says it passes
    // on to the terminal outside (Co# of the TERMCAP it sets; 0 when it
    // names none), which a TERM set inside screen does not change.
    bool screen = false;
    int screenColours = 0;
};

}  // namespace imglook
