// What tmux knows of the terminal outside it: inside tmux the terminal query
// is never sent, but the tmux server can say which features its client's
// terminal has (tmux 3.2 and later).
#pragma once

#include <string>
#include <string_view>

namespace imglook {

// The features of the tmux client's terminal (client_termfeatures, such as
// "256,RGB,title"), from `tmux display-message`; empty when tmux does not say
// within a moment (not found, older than 3.2, no client).
std::string TmuxClientFeatures();

// Whether the features name true colour (RGB).
bool FeaturesHaveRgb(std::string_view features);

}  // namespace imglook
