// Eight bytes read as one number, the first byte lowest, whatever the
// machine's own byte order.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace imglook {

inline uint64_t LoadLittle64(const uint8_t* bytes) {
    uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, bytes, sizeof v);
    } else {
        for (int i = 7; i >= 0; --i) v = v << 8 | bytes[i];
    }
    return v;
}

}  // namespace imglook
