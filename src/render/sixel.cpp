/*
 * Settles the picture's sixel colours, then encodes it at the box's pixel size after a cursor
 * move.
 */
#include "render/sixel.h"

#include <span>

#include "render/sixel_encoder.h"
#include "render/sixel_palette.h"
#include "util/sequences.h"

namespace imglook {

std::string SixelImage(const ScreenPicture& picture, const PictureBox& box, int registers,
                       ByteSink sink, KeptSixelColours* kept) {
    // Stands in when the caller keeps no colours; it must live until the encoding ends, as colours
    // may refer to it.
    KeptSixelColours own;
    const SixelColours& colours = KeptColoursOf(picture, registers, kept != nullptr ? *kept : own);
    // Without indexes of their own, the colours go with the picture's.
    const std::span<const uint8_t> indexes =
        colours.indexes.empty() ? std::span<const uint8_t>(picture.indexes) : colours.indexes;
    std::string out = CursorTo(box.row, box.column);
    const bool made = AppendSixel(out, {indexes, picture.width, picture.height, colours.palette},
                                  box.pixelWidth, box.pixelHeight, sink);
    if (!made) return {};
    return out;
}

std::string DrawSixel(const PictureDrawing& d) {
    return SixelImage(*d.picture, d.box, d.sixelRegisters, d.sink, d.sixelColours);
}

}  // namespace imglook
