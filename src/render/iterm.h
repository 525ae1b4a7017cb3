// iTerm2 inline images: the picture as a PNG, which the terminal scales to
// the box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/indexed_picture.h"

namespace imglook {

// The iTerm2 inline image of the PNG, scaled by the terminal to the box.
std::string ItermImage(const std::vector<uint8_t>& png, const PictureBox& box);

// The display forms' draw routine; nothing when the picture cannot be made.
std::string DrawIterm(const PictureDrawing& drawing);

}  // namespace imglook
