// Sixel: the picture scaled to the box's pixels by nearest neighbour, a
// colour register for each colour it shows.
#pragma once

#include <string>

#include "render/indexed_picture.h"

namespace imglook {

// Sixel of the picture at the box's pixel size, placed at the box's cell: a
// register for each of the mode's colours that it shows (direct colour in the
// fixed ones of InIndexedColours); nothing for an empty picture.
std::string SixelImage(const ScreenPicture& picture, const PictureBox& box);

// The display forms' draw routine; nothing when the picture cannot be made.
std::string DrawSixel(const PictureDrawing& drawing);

}  // namespace imglook
