// The picture as a 4-bit indexed PNG: what kitty and iTerm2 are sent and what
// the snapshot holds.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen/forms/indexed_picture.h"

namespace imglook {

// A 4-bit indexed PNG of the picture.
std::vector<uint8_t> IndexedPng(const IndexedPicture16& picture);

// Loads libpng; false when it cannot be loaded.
bool PngReady();

}  // namespace imglook
