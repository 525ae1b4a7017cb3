// The one loop that writes bytes to a descriptor.
#pragma once

#include <string_view>

namespace imglook {

// Writes all of bytes to fd, going on after an interruption. Where the
// descriptor takes no more for now (a non-blocking one that is full), waits
// for it to take more until stallMs pass without a byte taken; 0 waits not at
// all. False when the descriptor fails or stays full that long.
bool WriteAll(int fd, std::string_view bytes, int stallMs);

}  // namespace imglook
