// The keys kept for the key waits, up to a small buffer as the PC's keyboard
// buffer was: what is typed or pasted while the run cannot take keys (waiting
// for a silent device, drawing) is kept only up to what key waits can use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace imglook {

// The most bytes kept for the key waits: as the terminal's own input buffer
// holds (4 KiB on Linux), so that a run keeps no more while it reads the
// keyboard than while it does not.
inline constexpr size_t kMostKeptKeyBytes = 4096;

// Appends bytes to kept, as far as the buffer has room; what does not fit is
// discarded, with any key cut in two at the edge (kept ends with whole keys
// then). The count of bytes kept.
size_t KeepWithinBuffer(std::vector<uint8_t>& kept, std::string_view bytes);

}  // namespace imglook
