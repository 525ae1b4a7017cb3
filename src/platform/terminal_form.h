// Which picture form a terminal gets: from the environment and the replies to
// one query (version, sixel registers, device attributes, cell size).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/picture_forms.h"
#include "platform/presenter.h"

namespace imglook {

struct TerminalReplies {
    bool answered = false;              // the device attributes came back
    std::string version;                // the XTVERSION text
    int sixelRegisters = 0;             // from the sixel attribute reply, 0 when none
    std::vector<int> attributes;        // primary device attributes
    int cellWidth = 0, cellHeight = 0;  // from CSI 16 t
};

// The longest version reply taken as one; anything longer is no reply.
inline constexpr size_t kMaxReply = 256;

// The length of a reply to the query at the start of text: a DCS > | version
// ST, CSI ? ... c, CSI ? ... S or CSI ... t. 0 when it is no reply, -1 when it
// may be one but is cut off.
long ReplyLength(std::string_view text);

// The start of text is a reply, cut off or whole: no key begins so.
bool ReplyBegun(std::string_view text);

// The query: the version, the sixel registers, the cell size when asked for,
// and the device attributes, whose reply ends it.
std::string TerminalQuery(bool askCellSize);

// Takes the replies out of bytes read from the terminal during the query and
// keeps every other byte (keys typed meanwhile) in keys, in order. Returns
// true once the device attributes have come. A reply cut off at the end of
// bytes waits in partial for more.
bool TakeReplies(std::string& partial, std::string_view bytes, TerminalReplies& replies,
                 std::vector<uint8_t>& keys);

DisplayForm ChooseDisplayForm(const TerminalEnvironment& env, const TerminalReplies& replies);

SymbolColours ChooseSymbolColours(const TerminalEnvironment& env);

}  // namespace imglook
