// What tmux knows of the terminal outside it: inside tmux the terminal query
// is never sent, but the tmux server can say which features its client's
// terminal has (tmux 3.2 and later).
#pragma once

#include <string>
#include <string_view>

namespace imglook {

// What the tmux server says of its client's terminal, from one
// `tmux display-message`; nothing answered when tmux does not say within a
// moment (not found, no server).
struct TmuxFacts {
    bool answered = false;
    std::string features;  // client_termfeatures, such as "256,RGB,title" (tmux 3.2 on)
    std::string termName;  // client_termname: the TERM outside tmux
    // allow-passthrough as tmux gives it (0, 1, all), and whether it lets
    // escape sequences through to the terminal outside.
    std::string passthroughSetting;
    bool passthrough = false;
    // Where the pane is in its window, and tmux's status line: "off", "on"
    // or its lines ("2" to "5"), at the top or not.
    int paneTop = 0, paneLeft = 0;
    std::string status;
    bool statusAtTop = false;
};

TmuxFacts AskTmux();

// The facts in tmux's answer: the features, the name, the pane's place, the
// status line and the passthrough setting, separated by '|' (an answer
// without them: the features alone; with three, the features, the name and
// the setting); nothing answered for an empty one.
TmuxFacts TmuxFactsOf(std::string_view answer);

// Whether the features name true colour (RGB).
bool FeaturesHaveRgb(std::string_view features);

}  // namespace imglook
