// What the form's choice read and heard, kept for IMGLOOK_DEBUG's lines: the
// query sent and each reply with when it came, the window's size, what tmux
// said.
#pragma once

#include <string>
#include <vector>

#include "platform/os/tmux_client.h"

namespace imglook {

struct TimedReply {
    int ms = 0;  // after the query was sent
    std::string text;
};

struct DetectionRecord {
    bool wanted = false;  // IMGLOOK_DEBUG=1
    bool chosen = false;  // the form has been chosen (a graphics mode was set)
    std::string query;    // as sent; empty when none was
    std::vector<TimedReply> replies;
    int queryMs = 0;  // how long the query's wait took
    // TIOCGWINSZ when the form was chosen.
    int columns = 0, rows = 0, pixelWidth = 0, pixelHeight = 0;
    bool inTmux = false;
    TmuxFacts tmux;
};

}  // namespace imglook
