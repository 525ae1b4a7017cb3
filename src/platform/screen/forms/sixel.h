// Sixel: the picture scaled to the box's pixels, in 16 colour registers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/forms/indexed_picture.h"

namespace imglook {

// The picture scaled to width x height pixels with nearest neighbour.
std::vector<uint8_t> ScaleNearest(const ScreenPicture& picture, int width, int height);

// Sixel of the picture at the box's pixel size, as many colour registers as
// the mode has colours (direct colour in the fixed ones of InIndexedColours); nothing
// when libsixel cannot be loaded or cannot encode it.
std::string SixelImage(const ScreenPicture& picture, const PictureBox& box);

// Loads libsixel; false when it cannot be loaded.
bool SixelReady();

// The display forms' draw routine; nothing when the picture cannot be made.
std::string DrawSixel(const PictureDrawing& drawing);

}  // namespace imglook
