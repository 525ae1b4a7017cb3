#include "platform/os/terminal_replies.h"

namespace imglook {

long ReplyLength(std::string_view text) {
    if (text.empty() || text[0] != '\x1b') return 0;
    if (text.size() < 3) return text.size() == 1 || text[1] == '[' || text[1] == 'P' ? -1 : 0;
    if (text[1] == 'P' && text[2] == '>') {  // DCS > | version ST
        const size_t end = text.find("\x1b\\");
        if (end == std::string_view::npos) return text.size() < kMaxReply ? -1 : 0;
        return end + 2 <= kMaxReply ? static_cast<long>(end + 2) : 0;
    }
    if (text[1] != '[') return 0;
    const bool privateMark = text[2] == '?';
    constexpr size_t kMaxControlReply = 64;
    for (size_t i = 2; i < text.size(); ++i) {
        if (i >= kMaxControlReply) return 0;
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == ';' || (c == '?' && i == 2)) continue;
        if (privateMark && (c == 'c' || c == 'S')) return static_cast<long>(i + 1);
        if (!privateMark && c == 't' && i > 2) return static_cast<long>(i + 1);
        return 0;
    }
    return -1;
}

bool ReplyBegun(std::string_view text) {
    return text.starts_with("\x1b[?") || text.starts_with("\x1bP>");
}

}  // namespace imglook
