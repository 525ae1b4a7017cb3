/*
 * Reads the decimal number behind the first :Co# in a termcap string.
 */
#include "platform/screen/screen_termcap.h"

namespace imglook {

int TermcapColours(std::string_view termcap) {
    constexpr std::string_view kField = ":Co#";
    const size_t at = termcap.find(kField);
    if (at == std::string_view::npos) return 0;
    int colours = 0;
    size_t i = at + kField.size();
    for (; i < termcap.size() && termcap[i] >= '0' && termcap[i] <= '9'; ++i) {
        // Tested before each multiplication, so colours stays at most 167772169, within an int.
        if (colours > 1 << 24) return 0;
        colours = colours * 10 + (termcap[i] - '0');
    }
    const bool ended = i == termcap.size() || termcap[i] == ':';
    // ":Co#256:" gives 256, while ":Co#:" and ":Co#25x:" give 0.
    return ended && i > at + kField.size() ? colours : 0;
}

}  // namespace imglook
