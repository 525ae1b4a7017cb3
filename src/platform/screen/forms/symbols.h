// The picture in half and quadrant block symbols, which every terminal that
// shows UTF-8 and colour can draw.
#pragma once

#include <string>

#include "platform/screen/forms/indexed_picture.h"

namespace imglook {

// The picture in half and quadrant block symbols, each row placed at its
// cell: each cell shows the two colours, and the split between them, nearest
// the mean colours of the four quarters of the picture it covers. Colours are
// sent only when they change.
std::string SymbolsImage(const IndexedPicture16& picture, const PictureBox& box,
                         SymbolColours colours);

// The display forms' draw routine.
std::string DrawSymbols(const PictureDrawing& drawing);

}  // namespace imglook
