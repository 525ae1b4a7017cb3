// The colours a sixel picture shows, known before its first band is sent:
// every register is defined before the first sixel.
#pragma once

#include <array>
#include <span>

#include "render/sixel_encoder.h"

namespace imglook {

// How many colours the indexes can hold at most: the power of two above
// every index.
int MostColours(std::span<const uint8_t> indexes);

// The colour indexes that the picture shows at `height` rows through the
// source columns `columns` (those the scaling uses, in order), each row the
// source row NearestSource gives, as the encoder reads them; most: the
// picture's MostColours, once they are all seen the rest is not looked at.
std::array<bool, 256> ShownColours(const SixelSource& source, std::span<const int> columns,
                                   int height, int most);

}  // namespace imglook
