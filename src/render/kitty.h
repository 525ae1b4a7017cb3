// Kitty graphics: the picture as a PNG, which the terminal scales to the box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/indexed_picture.h"

namespace imglook {

// The PNG in chunks, placed at the cursor, scaled by the terminal to the box,
// beneath the text.
std::string KittyImage(const std::vector<uint8_t>& png, const PictureBox& box);

// Removes the kitty image again.
inline constexpr std::string_view kKittyDelete = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";

// The display forms' draw routine; nothing when the picture cannot be made.
std::string DrawKitty(const PictureDrawing& drawing);

}  // namespace imglook
