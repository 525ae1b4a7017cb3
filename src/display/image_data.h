// The image data as a decoder consumes it, from the open file's position on:
// the bytes at hand, and whether the file has ended (every byte after that
// reads as 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/machine/file_access.h"

namespace imglook {

// The image data's run-length encoding: a byte of kRunHeader or more is a run
// of its low bits' count (byte & kCountMask) of the byte after it; any other
// byte stands for itself.
inline constexpr uint8_t kRunHeader = 0xC0;
inline constexpr uint8_t kCountMask = 0x3F;

struct ImageData {
    std::span<const uint8_t> ahead;
    size_t used = 0;
    bool ended = false;
};

// Takes the next bytes at hand, read at site; false once the file has ended.
// The site is a template argument so that each decoder's loop gets it as a
// constant, as a hand-written copy would.
template <CallSite site>
bool Refill(ImageData& d) {
    if (d.ended) return false;
    SkipBytes(d.used);
    d.ahead = FileBytesAhead(site);
    d.used = 0;
    d.ended = d.ahead.empty();
    return !d.ended;
}

template <CallSite site>
uint8_t NextByte(ImageData& d) {
    if (d.used == d.ahead.size() && !Refill<site>(d)) return 0;
    return d.ahead[d.used++];
}

}  // namespace imglook
