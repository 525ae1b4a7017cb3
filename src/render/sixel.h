// Sixel: the picture scaled to the box's pixels by nearest neighbour, in no
// more colour registers than the terminal has.
#pragma once

#include <string>

#include "render/indexed_picture.h"
#include "render/sixel_palette.h"

namespace imglook {

// Sixel of the picture at the box's pixel size, placed at the box's cell: a
// register for each colour it shows where the terminal's registers (0:
// unknown) are enough, else the nearest colours of a palette made from it
// (SixelColoursOf); nothing for an empty picture. With a sink, all but the
// last bands go to it as they are made (AppendSixel). kept: the picture's
// colours kept from a drawing before (KeptColoursOf), or null to make them.
std::string SixelImage(const ScreenPicture& picture, const PictureBox& box, int registers = 0,
                       ByteSink sink = nullptr, KeptSixelColours* kept = nullptr);

// The display forms' draw routine; nothing when the picture cannot be made.
std::string DrawSixel(const PictureDrawing& drawing);

}  // namespace imglook
