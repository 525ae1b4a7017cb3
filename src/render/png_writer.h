// The picture as a 4-bit indexed PNG: what kitty and iTerm2 are sent and what
// the snapshot holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/indexed_picture.h"
#include "render/png_functions.h"

namespace imglook {

// Why a PNG could not be made.
enum class PngFailure : uint8_t { None, NoLibrary, NoMemory };

struct IndexedPngResult {
    std::vector<uint8_t> bytes;  // the PNG; empty when it could not be made
    PngFailure failure = PngFailure::None;
    std::string reason;  // why not, for the user: no memory (NoLibrary: left empty)
};

// The picture as a PNG with the mode's colours: 4-bit indexed for 16 colours,
// 8-bit indexed for 256, RGB for direct colour, made with libpng's functions.
// Null libpng (the library could not be loaded): NoLibrary, and the reason is
// the caller's to give.
IndexedPngResult IndexedPng(const ScreenPicture& picture, const PngFunctions* libpng);

// The drawing's picture as a PNG: the one it keeps, else made now with the
// drawing's libpng (and kept); empty when it cannot be made.
std::vector<uint8_t> DrawingPng(const PictureDrawing& drawing);

}  // namespace imglook
