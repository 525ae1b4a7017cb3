#include "platform/os/terminal_replies.h"

namespace imglook {
namespace {

// The longest CSI reply taken as one; anything longer is no reply.
constexpr size_t kMaxControlReply = 64;

// ESC alone or with one byte more: -1 when it may still grow into a reply.
long ShortReplyLength(std::string_view text) {
    return text.size() == 1 || text[1] == '[' || text[1] == 'P' ? -1 : 0;
}

// DCS > | version ST, up to kMaxReply bytes.
long VersionReplyLength(std::string_view text) {
    const size_t end = text.find("\x1b\\");
    if (end == std::string_view::npos) return text.size() < kMaxReply ? -1 : 0;
    return end + 2 <= kMaxReply ? static_cast<long>(end + 2) : 0;
}

// A parameter byte at position i of a CSI reply: digits and ';', and the
// private mark '?' first.
bool IsReplyParameter(char c, size_t i) {
    return (c >= '0' && c <= '9') || c == ';' || (c == '?' && i == 2);
}

// The final byte c at position i ends a reply: 'c' or 'S' after CSI ?, 't'
// after a plain CSI with parameters.
bool EndsControlReply(char c, size_t i, bool privateMark) {
    return privateMark ? c == 'c' || c == 'S' : c == 't' && i > 2;
}

// CSI ? ... c, CSI ? ... S or CSI ... t.
long ControlReplyLength(std::string_view text) {
    const bool privateMark = text[2] == '?';
    for (size_t i = 2; i < text.size(); ++i) {
        if (i >= kMaxControlReply) return 0;
        if (IsReplyParameter(text[i], i)) continue;
        return EndsControlReply(text[i], i, privateMark) ? static_cast<long>(i + 1) : 0;
    }
    return -1;
}

}  // namespace

long ReplyLength(std::string_view text) {
    if (text.empty() || text[0] != '\x1b') return 0;
    if (text.size() < 3) return ShortReplyLength(text);
    if (text[1] == 'P' && text[2] == '>') return VersionReplyLength(text);
    if (text[1] != '[') return 0;
    return ControlReplyLength(text);
}

bool ReplyBegun(std::string_view text) {
    return text.starts_with("\x1b[?") || text.starts_with("\x1bP>");
}

}  // namespace imglook
