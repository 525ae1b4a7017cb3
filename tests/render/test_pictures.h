// The pictures that the forms' tests draw, and the colours a picture shows.
#pragma once

#include <cstdint>
#include <vector>

#include "pcx_writer.h"
#include "render/indexed_picture.h"
#include "symbol_screen.h"

namespace imglook {

// The test card, with one colour that no rounding would make.
inline ScreenPicture Card(int height) {
    ScreenPicture p = WithColours(TestCard(height), StandardColorMap());
    p.palette[3] = {1, 2, 3};
    return p;
}

// The RGB bytes that the indexes show in the picture's palette.
inline std::vector<uint8_t> ColoursOf(const ScreenPicture& p, const std::vector<uint8_t>& indexes) {
    std::vector<uint8_t> rgb;
    rgb.reserve(indexes.size() * 3);
    for (const uint8_t i : indexes) {
        rgb.push_back(p.palette[i].red);
        rgb.push_back(p.palette[i].green);
        rgb.push_back(p.palette[i].blue);
    }
    return rgb;
}

}  // namespace imglook
