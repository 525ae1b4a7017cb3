#include "platform/machine/key_buffer.h"

#include <span>

#include "platform/machine/key_decoding.h"
#include "util/utf8.h"

namespace imglook {
namespace {

// The length of the whole keys at the start of bytes, a reply counted as one.
size_t WholeKeys(std::span<const uint8_t> bytes) {
    size_t whole = 0;
    while (whole < bytes.size()) {
        const size_t consumed = DecodeKey(bytes.subspan(whole), false).consumed;
        if (consumed == 0) break;
        whole += consumed;
    }
    return whole;
}

}  // namespace

size_t KeepWithinBuffer(std::vector<uint8_t>& kept, std::string_view bytes) {
    const size_t before = kept.size();
    if (before >= kMostKeptKeyBytes) return 0;
    const size_t room = kMostKeptKeyBytes - before;
    const std::span<const uint8_t> all = BytesOf(bytes);
    if (all.size() <= room) {
        kept.insert(kept.end(), all.begin(), all.end());
        return all.size();
    }
    // Full: the buffer's keys are whole, the one at the edge is discarded too.
    kept.insert(kept.end(), all.begin(), all.begin() + static_cast<long>(room));
    kept.resize(WholeKeys(kept));
    return kept.size() > before ? kept.size() - before : 0;
}

}  // namespace imglook
