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
