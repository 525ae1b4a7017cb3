// The shapes of the terminal's replies to the program's own query, which are
// never keys, whenever they arrive.
#pragma once

#include <cstddef>
#include <string_view>

namespace imglook {

// The longest version reply taken as one; anything longer is no reply.
inline constexpr size_t kMaxReply = 256;

// The length of a reply to the query at the start of text: a DCS > | version
// ST, CSI ? ... c, CSI ? ... S or CSI ... t. 0 when it is no reply, -1 when it
// may be one but is cut off.
long ReplyLength(std::string_view text);

// The start of text is a reply, cut off or whole: no key begins so.
bool ReplyBegun(std::string_view text);

}  // namespace imglook
