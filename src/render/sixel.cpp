#include "render/sixel.h"

#include <algorithm>
#include <span>

#include "render/sixel_encoder.h"
#include "util/sequences.h"

namespace imglook {

std::string SixelImage(const ScreenPicture& shown, const PictureBox& box) {
    ScreenPicture converted;
    if (DirectColour(shown)) converted = InIndexedColours(shown);
    const ScreenPicture& picture = DirectColour(shown) ? converted : shown;
    const auto colours = static_cast<size_t>(std::clamp(picture.colours, 1, 256));
    std::string out = CursorTo(box.row, box.column);
    const size_t placed = out.size();
    AppendSixel(
        out,
        {picture.indexes, picture.width, picture.height, std::span(picture.palette).first(colours)},
        box.pixelWidth, box.pixelHeight);
    if (out.size() == placed) return {};
    return out;
}

std::string DrawSixel(const PictureDrawing& d) {
    return SixelImage(*d.picture, d.box);
}

}  // namespace imglook
