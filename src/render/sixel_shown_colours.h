// The colours a sixel picture shows, known before its first band is sent:
// every register is defined before the first sixel.
#pragma once

#include <array>
#include <span>

#include "render/sixel_encoder.h"

namespace imglook {

// The colour indexes that the picture shows at `height` rows through the
// source columns `columns` (those the scaling uses, in order), each row the
// source row NearestSource gives, as the encoder reads them.
std::array<bool, 256> ShownColours(const SixelSource& source, std::span<const int> columns,
                                   int height);

}  // namespace imglook
