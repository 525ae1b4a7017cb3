// The loop that most of a picture's run-length data goes through, shared by
// the decoders: eight bytes at a time where there is room for them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "display/image_data.h"
#include "util/little_endian.h"

namespace imglook {

// What DecodeRuns stored, and the repetitions of a run that it cut off where
// the room ends.
struct RunsDecoded {
    int32_t stored = 0;
    int32_t count = 0;
    uint8_t value = 0;
};

// Decodes the data from at into out, moving at on, while 16 bytes of room
// and 9 of data are left: the literals before the first run header among
// the next eight bytes are copied at once, and a run of up to eight stores
// eight copies of its value, with no branch on which of them a picture's
// data holds. The bytes past those stored, up to eight of them, are written
// over by what the caller stores next; a run cut off at the end of the room
// is left in the result.
inline RunsDecoded DecodeRuns(const uint8_t*& at, const uint8_t* end, uint8_t* out, int32_t room) {
    constexpr uint64_t kHighs = 0x8080808080808080, kOnes = 0x0101010101010101;
    RunsDecoded d;
    while (room - d.stored >= 16 && end - at >= 9) {
        const uint64_t word = LoadLittle64(at);
        const uint64_t headers = word & (word << 1) & kHighs;
        const int literals = headers == 0 ? 8 : std::countr_zero(headers) / 8;
        std::memcpy(out + d.stored, at, 8);
        d.stored += literals;
        at += literals;
        if (literals == 8) continue;
        const int32_t count = at[0] & kCountMask;
        const uint8_t value = at[1];
        at += 2;
        if (count <= 8) {
            const uint64_t copies = value * kOnes;
            std::memcpy(out + d.stored, &copies, sizeof copies);
            d.stored += count;
            continue;
        }
        const int32_t stores = std::min(count, room - d.stored);
        std::memset(out + d.stored, value, static_cast<size_t>(stores));
        d.stored += stores;
        if (stores < count) {
            d.count = count - stores;
            d.value = value;
            return d;
        }
    }
    return d;
}

}  // namespace imglook
