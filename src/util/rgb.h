// A colour as the screen shows it: 8 bits a channel.
#pragma once

#include <cstdint>

namespace imglook {

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

}  // namespace imglook
