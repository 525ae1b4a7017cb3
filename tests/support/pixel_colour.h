// The colour a picture shows at a pixel, for the tests that compare what a
// form draws with the picture.
#pragma once

#include <cstddef>

#include "render/indexed_picture.h"
#include "util/rgb.h"

namespace imglook {

// The colour of pixel i (counted row after row).
inline Rgb PixelColour(const ScreenPicture& picture, size_t i) {
    if (DirectColour(picture))
        return {picture.rgb[3 * i], picture.rgb[3 * i + 1], picture.rgb[3 * i + 2]};
    return picture.palette[picture.indexes[i]];
}

}  // namespace imglook
