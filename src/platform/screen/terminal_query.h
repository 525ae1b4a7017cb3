// The one query a run may send the terminal (version, sixel registers and
// geometry, cell size, device attributes) and the replies taken out of what
// the keyboard reads meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/terminal_replies.h"

namespace imglook {

// What the terminal answered; 0 for what it did not.
struct TerminalReplies {
    bool answered = false;                          // the device attributes came back
    std::string version;                            // the XTVERSION text
    int sixelRegisters = 0;                         // from the sixel attribute reply
    std::vector<int> attributes;                    // primary device attributes
    int maxGraphicWidth = 0, maxGraphicHeight = 0;  // the sixel geometry replies, the larger
    int cellWidth = 0, cellHeight = 0;              // CSI 16 t: a cell in pixels
    int windowWidth = 0, windowHeight = 0;          // CSI 14 t: the text area in pixels
    int windowColumns = 0, windowRows = 0;          // CSI 18 t: the text area in cells
};

// The query: the version, the sixel registers, the current and largest sixel
// geometry, the cell size (asked as such and as the text area's pixels and
// cells) when asked for, and the device attributes, whose reply ends it.
std::string TerminalQuery(bool askCellSize);

// The query inside GNU screen, which answers the device attributes itself
// but hands a DCS string's contents to the terminal outside unchanged: the
// cell size questions (when asked for) and the device attributes in one,
// answered by the terminal outside in order.
std::string QueryThroughScreen(bool askCellSize);

// The cell size that the replies give: CSI 16 t, else the text area's pixels
// over its cells; 0x0 when neither gives a plausible one.
std::pair<int, int> RepliedCellSize(const TerminalReplies& replies);

// The largest side a real cell has, in pixels.
inline constexpr int kLargestCell = 512;

// Whether a cell of width x height pixels can be real (1 to kLargestCell
// each); replies and window sizes that give others are ignored.
bool PlausibleCell(int width, int height);

// Takes the replies out of bytes read from the terminal during the query and
// keeps every other byte (keys typed meanwhile) in keys, in order, up to
// kMostKeptKeyBytes (key_buffer.h), the rest discarded. Returns
// true once the device attributes have come. A reply cut off at the end of
// bytes waits in partial for more. Each reply taken is added to taken, when
// given.
bool TakeReplies(std::string& partial, std::string_view bytes, TerminalReplies& replies,
                 std::vector<uint8_t>& keys, std::vector<std::string>* taken = nullptr);

}  // namespace imglook
