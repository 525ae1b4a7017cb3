// What the environment tells of the terminal.
#pragma once

#include <string>

namespace imglook {

// TERM, TERM_PROGRAM, LC_TERMINAL, COLORTERM and whether TMUX is set.
struct TerminalEnvironment {
    std::string term;
    std::string termProgram;
    std::string lcTerminal;
    std::string colorTerm;
    bool tmux = false;
};

}  // namespace imglook
